"""The cache folder as a hostile neighbour and an unlucky user find it: cached copies and lists that
only the user can have written, a full disk, files of earlier runs, and the cache command."""
import ctypes
import hashlib
import os
import pwd
import re
import shutil
import sqlite3
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from test_cli import skip_unless_in_ci

BIN = os.environ.get("PROPUESTARIO_BIN", os.path.join(os.path.dirname(__file__), "../../build/bin"))
CLI = os.path.join(BIN, "propuestario-cli")
ACCESS = os.path.join(os.environ.get("PROPUESTARIO_TESTDATA",
                                     os.path.join(os.path.dirname(__file__), "../../../shared/testdata")), "access")
ACCESS_FILE = os.path.join(ACCESS, "iniciativas_V2000.mdb")
CHECK_HEADER = b"propuestario-guardado 1\n"
TRAILER_MARK = b"\npropuestario-guardado\n"
NOBODY = 65534


def split_cached(data):
    """A cached file's content and the check at its end."""
    length = int(data[-len(TRAILER_MARK) - 16:-len(TRAILER_MARK)], 16)
    start = len(data) - len(TRAILER_MARK) - 16 - length
    return data[:start], data[start:start + length]


def resealed(check, content):
    """New content with its check made again, as someone who knows the format would write it."""
    values, at = [], len(CHECK_HEADER)
    while len(values) < 7:
        line_end = check.index(b"\n", at)
        length = int(check[at:line_end])
        values.append(check[line_end + 1:line_end + 1 + length])
        at = line_end + 2 + length
    values[3] = hashlib.sha256(content).hexdigest().encode()
    values[5] = str(len(content)).encode()
    check = CHECK_HEADER + b"".join(b"%d\n%s\n" % (len(v), v) for v in values)
    return content + check + b"%016x" % len(check) + TRAILER_MARK



def forge_copy(path, scratch):
    """Edits a cached copy as a neighbour would (the first party of every record after the 17th
    becomes «OTRO») and seals its check again."""
    with open(path, "rb") as cached:
        content, check = split_cached(cached.read())
    edited = os.path.join(scratch, "editada.sqlite")
    with open(edited, "wb") as out:
        out.write(content)
    db = sqlite3.connect(edited)
    db.execute("UPDATE iniciativas SET partido_1 = 'OTRO' WHERE rowid > 17")
    db.commit()
    db.close()
    with open(edited, "rb") as data, open(path, "wb") as cached:
        cached.write(resealed(check, data.read()))

class CacheCase(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(ACCESS_FILE):
            skip_unless_in_ci(self, "No están los archivos de Access de prueba en " + ACCESS)
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.base = os.path.join(self.folder, "a.mdb")
        shutil.copy(ACCESS_FILE, self.base)
        self.cache = os.path.join(self.folder, "cache")
        self.env = dict(os.environ, XDG_CACHE_HOME=self.cache)

    def cli(self, *args, env=None, cwd=None):
        return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120, env=env or self.env,
                              cwd=cwd or self.folder)

    def cached(self, folder=None):
        folder = folder or os.path.join(self.cache, "propuestario")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def copies(self, folder=None):
        return [f for f in self.cached(folder) if f.startswith("copia-") and f.endswith(".sqlite")]

    def make_copy(self, base, env=None):
        """A search that reads every column writes the table's copy (a count reads the rows in place)."""
        made = self.cli("buscar", "--resumen", "--base", base, "--partido=PRI", env=env)
        self.assertEqual((made.returncode, made.stderr), (0, ""), base)


class AnotherUsersCache(CacheCase):
    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("Sin privilegios de administrador no se puede probar la caché de otro usuario.")

    def test_a_cache_another_user_can_write_is_never_read(self):
        # A shared folder that every user can write (each entry kept to its owner, as in /tmp),
        # where the neighbour's cache came first.
        os.chmod(self.folder, 0o1777)
        os.makedirs(self.cache)
        os.chmod(self.cache, 0o1777)
        self.make_copy(self.base)
        self.assertEqual(self.cli("contar", "--registros", "--base", self.base, "--partido=PRI").stdout, "320\n")
        sample = os.path.join(BIN, "Propuestario.mdb")
        honest_lists = self.cli("listas", "--base", sample).stdout
        self.assertIn("PVEM\n", honest_lists)
        mine = os.path.join(self.cache, "propuestario")
        [copy] = self.copies()
        # The neighbour edits the copy and the lists, seals their checks again, and owns it all.
        forge_copy(os.path.join(mine, copy), self.folder)
        for lists in (f for f in self.cached() if f.startswith("listas-")):
            with open(os.path.join(mine, lists), "rb") as cached:
                content, check = split_cached(cached.read())
            with open(os.path.join(mine, lists), "wb") as cached:
                cached.write(resealed(check, content.replace(b"PVEM", b"PLAN")))
        for root, folders, files in os.walk(self.cache):
            for name in folders + files:
                os.chown(os.path.join(root, name), NOBODY, NOBODY)
        cases = [("owned by another user", 0o700), ("and writable by all", 0o777)]
        for what, mode in cases:
            os.chmod(mine, mode)
            counted = self.cli("contar", "--registros", "--base", self.base, "--partido=PRI")
            self.assertEqual((counted.returncode, counted.stdout, counted.stderr), (0, "320\n", ""), what)
            self.assertEqual(self.cli("listas", "--base", sample).stdout, honest_lists, what)
            listed = self.cli("cache")
            self.assertEqual(listed.returncode, 1, what)
            self.assertIn("no es solo de este usuario", listed.stderr)
        self.assertEqual({os.stat(os.path.join(mine, f)).st_uid for f in os.listdir(mine)}, {NOBODY})

    def test_a_full_cache_falls_back_with_a_notice(self):
        mount = ('mount -t tmpfs -o size=256k tmpfs "$0" && "$1" buscar --resumen --base "$2" --partido=PRI >/dev/null; '
                 'echo "salida $?"; ls -A "$0/propuestario"')
        os.makedirs(self.cache)
        result = subprocess.run(["unshare", "-m", "sh", "-c", mount, self.cache, CLI, self.base], capture_output=True,
                                text=True, timeout=120, env=self.env)
        if "mount" in result.stderr and "salida" not in result.stdout:
            self.skipTest("No se pudo montar una carpeta pequeña: " + result.stderr.strip())
        self.assertEqual(result.stdout, "salida 0\n")  # nothing left in the full folder
        self.assertEqual(result.stderr, "Aviso: no se guardó una copia de trabajo en la carpeta de caché «%s» (no queda "
                                        "espacio en el disco); se trabaja con una copia temporal.\n"
                         % os.path.join(self.cache, "propuestario"))


    def test_a_full_cache_says_so_for_the_index_too(self):
        sample = os.path.join(self.folder, "base.mdb")
        shutil.copy(os.path.join(BIN, "Propuestario.mdb"), sample)
        search = ["contar", "--amplia", "--palabra=reeleccion", "--base", sample]
        honest = self.cli(*search, env=dict(self.env, XDG_CACHE_HOME=os.path.join(self.folder, "amplia")))
        self.assertEqual((honest.returncode, honest.stderr), (0, ""))
        mount = 'mount -t tmpfs -o size=256k tmpfs "$0" && "$@"; echo "salida $?"; ls -A "$0/propuestario"'
        os.makedirs(self.cache)
        result = subprocess.run(["unshare", "-m", "sh", "-c", mount, self.cache, CLI, *search], capture_output=True,
                                text=True, timeout=120, env=self.env)
        if "mount" in result.stderr and "salida" not in result.stdout:
            self.skipTest("No se pudo montar una carpeta pequeña: " + result.stderr.strip())
        answer, left = result.stdout.split("salida 0\n")
        self.assertEqual(answer, honest.stdout)
        self.assertNotIn("amplia-", left)  # no partial index, no lock left in the full folder
        self.assertEqual(result.stderr, "Aviso: no se guardó una copia de trabajo en la carpeta de caché «%s» (no queda "
                                        "espacio en el disco); se trabaja con una copia temporal.\n"
                         % os.path.join(self.cache, "propuestario"))


# Swaps two names of a folder, as fast as it can, until it is stopped; then says how many swaps
# took place.
RACER = r"""
import ctypes, signal, sys
libc = ctypes.CDLL(None, use_errno=True)
first, second = (name.encode() for name in sys.argv[1:3])
swaps = 0
def stop(*_):
    print(swaps)
    sys.exit(0)
signal.signal(signal.SIGTERM, stop)
while True:
    if libc.renameat2(-100, first, -100, second, 2) == 0:  # AT_FDCWD, RENAME_EXCHANGE
        swaps += 1
"""
LIBC = ctypes.CDLL(None, use_errno=True)


def files_in(folder):
    """Each file of the folder with its time of change and its content."""
    found = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as data:
            found[name] = (os.stat(data.fileno()).st_mtime, data.read())
    return found


def exchange(first, second):
    """Swaps two names at once (renameat2 with RENAME_EXCHANGE)."""
    if LIBC.renameat2(-100, first.encode(), -100, second.encode(), 2) != 0:
        raise OSError(ctypes.get_errno(), "renameat2", first)


SQLITE_ENGLISH = re.compile(r"database|attempt|unable|readonly|no such|disk I/O|malformed|not an error", re.I)
ATTEMPTS = 200


class ANeighbourWhoRenames(CacheCase):
    """User A's cache in a folder that another real user, B, can write without the sticky bit (a
    team folder, a badly set XDG_CACHE_HOME): B swaps A's cache folder with folders and links of
    B's choosing while A counts. A is never misled, and none of A's other files is touched."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("Sin privilegios de administrador no se puede crear un segundo usuario.")
        name = "prop-b-%d" % os.getpid()
        added = subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name],
                               capture_output=True, text=True)
        if added.returncode != 0:
            skip_unless_in_ci(self, "No se pudo crear un segundo usuario: " + added.stderr.strip())
        self.addCleanup(subprocess.run, ["userdel", name], capture_output=True)
        self.neighbour = pwd.getpwnam(name)
        os.chmod(self.folder, 0o755)
        self.shared = os.path.join(self.folder, "compartida")
        os.mkdir(self.shared, 0o755)
        self.env = dict(self.env, XDG_CACHE_HOME=self.shared)
        self.count = ["contar", "--partido", "PRI", "--base", self.base]
        # While the folder is A's alone, the cache serves, and tells the honest answer.
        self.make_copy(self.base)
        honest = self.cli(*self.count)
        self.assertEqual((honest.returncode, honest.stderr), (0, ""))
        self.honest = honest.stdout
        self.mine = os.path.join(self.shared, "propuestario")
        self.assertEqual(len(self.copies(self.mine)), 1)
        self.cache_folder = os.stat(self.mine).st_ino

    def neighbours(self, *paths):
        for path in paths:
            os.lchown(path, self.neighbour.pw_uid, self.neighbour.pw_gid)

    def race(self, swapped):
        """Runs A's count ATTEMPTS times while B swaps A's cache folder with `swapped`; returns the
        outcomes (honest, refused) and B's swaps. The names are put back afterwards."""
        self.neighbours(self.shared)
        racer = subprocess.Popen(["/usr/bin/python3", "-c", RACER, self.mine, swapped], cwd=self.shared,
                                 user=self.neighbour.pw_uid, group=self.neighbour.pw_gid, extra_groups=[],
                                 stdout=subprocess.PIPE, text=True)
        honest = refused = 0
        try:
            for attempt in range(ATTEMPTS):
                run = self.cli(*self.count)
                self.assertNotRegex(run.stderr, SQLITE_ENGLISH, attempt)
                if run.returncode == 0:
                    self.assertEqual(run.stdout, self.honest, attempt)  # never a wrong number
                    honest += 1
                else:
                    self.assertEqual(run.stdout, "", attempt)
                    self.assertRegex(run.stderr, "^propuestario-cli: ", attempt)
                    refused += 1
        finally:
            racer.terminate()
            swaps = int(racer.communicate(timeout=30)[0] or 0)
            if os.lstat(self.mine).st_ino != self.cache_folder:
                exchange(self.mine, swapped)
        self.assertGreater(swaps, 0, "B swapped nothing: the race did not take place")
        return honest, refused, swaps

    def test_forgeries_swapped_in_for_the_cache_never_mislead(self):
        forged = os.path.join(self.shared, "falsa")
        shutil.copytree(self.mine, forged)
        [copy] = self.copies(forged)
        forge_copy(os.path.join(forged, copy), self.folder)
        self.neighbours(forged, *(os.path.join(forged, f) for f in os.listdir(forged)))
        outcomes = self.race(forged)
        print("\nfalsificaciones: %d honestas, %d rechazadas; %d intercambios de B" % outcomes, file=sys.stderr)

    def test_another_folder_of_the_users_swapped_in_is_left_untouched(self):
        # A's own folder beside the cache, and one elsewhere that a link of B's points to.
        beside = os.path.join(self.shared, "notas")
        elsewhere = os.path.join(self.folder, "mias")
        link = os.path.join(self.shared, "enlace")
        os.symlink(elsewhere, link)
        self.neighbours(link)
        cases = [("a folder of A's", beside, beside), ("a link to a folder of A's", elsewhere, link)]
        for what, folder, swapped in cases:
            os.mkdir(folder, 0o700)
            for name in ("notas.txt", "copia-1.sqlite", "copia-2.sqlite.partial-abcdef", "listas-3.txt"):
                with open(os.path.join(folder, name), "w") as out:
                    out.write("de A: " + name)
                os.utime(os.path.join(folder, name), (time.time() - 3600,) * 2)
            before = files_in(folder)
            outcomes = self.race(swapped)
            self.assertEqual(files_in(folder), before, what)
            print("\n%s: %d honestas, %d rechazadas; %d intercambios de B" % ((what,) + outcomes), file=sys.stderr)


class NothingLeftBehind(CacheCase):
    def test_one_copy_for_every_spelling_and_none_for_a_gone_file(self):
        os.mkdir(os.path.join(self.folder, "x"))
        for spelling in ("a.mdb", "./a.mdb", "x/../a.mdb", self.base):
            self.make_copy(spelling)
            self.assertEqual(self.cli("contar", "--registros", "--base", spelling, "--partido=PRI").stdout, "320\n", spelling)
        self.assertEqual(len(self.copies()), 1)
        gone = os.path.join(self.folder, "b.mdb")
        shutil.copy(self.base, gone)
        self.make_copy(gone)
        self.assertEqual(len(self.copies()), 2)
        # A first reading killed half-way, long ago, and one under way now.
        mine = os.path.join(self.cache, "propuestario")
        for name, age in (("copia-1.sqlite.partial-abcdef", 120), ("copia-2.sqlite.partial-abcdef", 0)):
            with open(os.path.join(mine, name), "wb") as partial:
                partial.write(b"\0" * 4096)
            os.utime(os.path.join(mine, name), (time.time() - age,) * 2)
        os.remove(gone)
        listed = self.cli("cache")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        [copy] = self.copies()
        self.assertEqual(self.cached(), sorted([copy, "copia-2.sqlite.partial-abcdef"]))
        lines = listed.stdout.splitlines()
        self.assertEqual(lines[0], "Carpeta de caché: " + mine)
        self.assertRegex(lines[1], "^«%s»: copia de la tabla, \\d+,\\d MB, último uso \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"
                         % re.escape(os.path.realpath(self.base)))
        self.assertRegex(lines[2], "^1 archivo guardado, \\d+,\\d MB en total; pasado 1 GiB")
        emptied = self.cli("cache", "--vaciar")
        self.assertEqual((emptied.returncode, emptied.stdout), (0, "Se quitaron 2 archivos de la caché «%s».\n" % mine))
        self.assertEqual(self.cached(), [])
        self.make_copy(self.base)
        self.assertEqual(self.cli("cache", "--vaciar").stdout, "Se quitó 1 archivo de la caché «%s».\n" % mine)

    def test_lists_of_earlier_states_go(self):
        base = os.path.join(self.folder, "listas.mdb")
        shutil.copy(os.path.join(BIN, "Propuestario.mdb"), base)
        for change in range(2):
            os.utime(base)  # another state of the file
            time.sleep(3.1)  # lists are cached once the file has settled
            for spelling in ("listas.mdb", "./listas.mdb"):
                self.assertEqual(self.cli("listas", "--base", spelling).returncode, 0)
            self.assertEqual(len([f for f in self.cached() if f.startswith("listas-")]), 1, change)

    def test_the_cache_is_the_users_own_wherever_it_is(self):
        home = os.path.join(self.folder, "casa")
        relative = dict(self.env, XDG_CACHE_HOME="relativa", HOME=home)
        self.make_copy(self.base, env=relative)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "relativa")))
        self.assertEqual(len(self.copies(os.path.join(home, ".cache", "propuestario"))), 1)
        # Without a home: a folder of the user's own in the temporary folder, never a shared one.
        homeless = {k: v for k, v in self.env.items() if k not in ("HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")}
        homeless["TMPDIR"] = os.path.join(self.folder, "tmp")
        os.mkdir(homeless["TMPDIR"])
        self.make_copy(self.base, env=homeless)
        private = os.path.join(homeless["TMPDIR"], "propuestario-cache-%d" % os.geteuid())
        self.assertEqual(stat.S_IMODE(os.stat(private).st_mode), 0o700)
        self.assertEqual(len(self.copies(private)), 1)
        self.assertFalse(os.path.exists(os.path.join(homeless["TMPDIR"], ".cache")))


if __name__ == "__main__":
    unittest.main()
