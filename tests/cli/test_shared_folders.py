"""Writing results into a folder that another user can change too (no sticky bit): the other user
can neither make the program overwrite another of the user's files nor pass off a link of theirs
as the result; and partial files that an ended program left there go at a later search."""
import os
import pwd
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from test_cli import CLI, SAMPLE, skip_unless_in_ci

ATTEMPTS = 200
PRECIOUS = b"precioso: no debe cambiar\n"

# The other user: a loop that swaps every hidden file it sees in the folder for a link to the
# user's precious file, at once or a little later, and leaves about a third of them alone.
RACER = r"""
import os, random, sys, time
folder, precious, stop = sys.argv[1:4]
seen, swapped = set(), 0
while not os.path.exists(stop):
    for name in os.listdir(folder):
        if not name.startswith(".") or name.startswith(".b-") or name in seen:
            continue
        seen.add(name)
        chance = random.random()
        if chance < 0.33:
            continue
        if chance > 0.66:
            time.sleep(random.uniform(0, 0.15))
        path, link = os.path.join(folder, name), os.path.join(folder, ".b-vinculo")
        try:
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            if os.path.lexists(link):
                os.unlink(link)
            os.symlink(precious, link)
            os.rename(link, path)
            swapped += 1
        except OSError:
            pass
print(swapped)
"""


def valid(path, extension, expected):
    """Whether `path` holds a whole output of its kind: the expected data, or for a workbook and
    a database (whose files record when they were made) a whole one with the expected records."""
    if extension == "xlsx":
        return zipfile.is_zipfile(path) and "xl/worksheets/sheet1.xml" in zipfile.ZipFile(path).namelist()
    if extension == "sqlite":
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        try:
            return db.execute("SELECT count(*) FROM iniciativas").fetchone()[0] == expected
        finally:
            db.close()
    with open(path, "rb") as data:
        return data.read() == expected


class TwoUsers(unittest.TestCase):
    """User A writes into a folder that user B can change; both are real local accounts."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("Sin privilegios de administrador no se pueden crear los dos usuarios de la prueba.")
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        os.chmod(self.folder, 0o755)
        self.a, self.b = (self.make_user("prop%s%d" % (who, os.getpid())) for who in "ab")
        self.home = os.path.join(self.folder, "casa-a")
        os.mkdir(self.home, 0o700)
        self.precious = os.path.join(self.home, "precioso.txt")
        with open(self.precious, "wb") as precious:
            precious.write(PRECIOUS)
        os.chmod(self.precious, 0o644)
        self.base = os.path.join(self.folder, "base.mdb")
        shutil.copy(SAMPLE, self.base)
        os.chmod(self.base, 0o644)
        # A copy of the program that the test users can reach wherever the build lies.
        self.cli = os.path.join(self.folder, "propuestario-cli")
        shutil.copy(CLI, self.cli)
        os.chmod(self.cli, 0o755)
        for path in (self.home, self.precious):
            os.chown(path, self.a.pw_uid, self.a.pw_gid)
        self.shared = os.path.join(self.folder, "compartida")
        os.mkdir(self.shared)
        os.chmod(self.shared, 0o777)  # A and B may both write, and nothing is sticky
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_CACHE_HOME": os.path.join(self.home, "cache")}

    def make_user(self, name):
        made = subprocess.run(["useradd", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                               name], capture_output=True, text=True)
        if made.returncode != 0:
            skip_unless_in_ci(self, "No se pudo crear el usuario de prueba %s: %s" % (name, made.stderr.strip()))
        self.addCleanup(subprocess.run, ["userdel", name], capture_output=True)
        return pwd.getpwnam(name)

    def as_user(self, user):
        """How subprocess runs a program as `user`."""
        return dict(user=user.pw_uid, group=user.pw_gid, extra_groups=[], env=self.env, cwd=self.folder)

    def test_a_hidden_file_swapped_for_a_link_overwrites_nothing(self):
        stop = os.path.join(self.folder, "parar")
        racer = subprocess.Popen([sys.executable, "-c", RACER, self.shared, self.precious, stop],
                                 stdout=subprocess.PIPE, text=True, **self.as_user(self.b))
        self.addCleanup(racer.wait)
        self.addCleanup(racer.stdout.close)
        self.addCleanup(lambda: racer.poll() is not None or racer.kill())
        commands = [("xlsx", "buscar"), ("csv", "buscar"), ("json", "buscar"), ("sqlite", "convertir")]
        base = sqlite3.connect(self.base)
        expected = {"sqlite": base.execute("SELECT count(*) FROM iniciativas").fetchone()[0]}
        base.close()
        for extension in ("csv", "json"):
            alone = os.path.join(self.folder, "solo." + extension)
            subprocess.run([self.cli, "buscar", "--base", self.base, "--partido=PRI", "--salida", alone], check=True,
                           capture_output=True)
            with open(alone, "rb") as data:
                expected[extension] = data.read()
        precious_before = os.stat(self.precious)
        outcomes = {}
        for attempt in range(ATTEMPTS):
            extension, command = commands[attempt % len(commands)]
            output = os.path.join(self.shared, "resultado." + extension)
            if command == "convertir" and os.path.lexists(output):
                os.unlink(output)  # it never replaces a file
            before = os.lstat(output) if os.path.lexists(output) else None
            criteria = ["--partido=PRI"] if command == "buscar" else []
            run = subprocess.run([self.cli, command, "--base", self.base, *criteria, "--salida", output],
                                 capture_output=True, text=True, timeout=120, **self.as_user(self.a))
            what = "intento %d (%s): %s" % (attempt, extension, run.stderr)
            with open(self.precious, "rb") as precious:
                self.assertEqual(precious.read(), PRECIOUS, what)
            self.assertEqual(os.stat(self.precious).st_mtime_ns, precious_before.st_mtime_ns, what)
            self.assertFalse(os.path.islink(output), what)
            if run.returncode == 0:
                written = os.lstat(output)
                self.assertEqual(written.st_uid, self.a.pw_uid, what)
                self.assertTrue(before is None or written.st_ino != before.st_ino, what)
                self.assertTrue(valid(output, extension, expected.get(extension)), what)
            else:
                self.assertEqual(run.returncode, 1, what)
                self.assertIn("fue sustituido por otro", run.stderr, what)
                self.assertEqual(os.lstat(output).st_ino if os.path.lexists(output) else None,
                                 before.st_ino if before else None, what)  # nothing replaced
            outcomes[run.returncode == 0] = outcomes.get(run.returncode == 0, 0) + 1
        open(stop, "w").close()
        swapped = int(racer.communicate(timeout=30)[0])
        print("\n%d intentos: %d escritos, %d rechazados; el otro usuario sustituyó %d archivos provisionales"
              % (ATTEMPTS, outcomes.get(True, 0), outcomes.get(False, 0), swapped), file=sys.stderr)
        # The race was run: both outcomes happened.
        self.assertGreater(outcomes.get(True, 0), 0)
        self.assertGreater(outcomes.get(False, 0), 0)


class PartialFilesLeftBehind(unittest.TestCase):
    def test_day_old_partial_files_go_at_the_next_search(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        day_ago = time.time() - 25 * 3600
        cases = [(".resultado.xlsx.aB3dE6", day_ago, False), (".otro.xlsx.Zz9yX8", day_ago, False),
                 (".reciente.xlsx.aB3dE6", time.time(), True), (".datos.csv.aB3dE6", day_ago, True),
                 (".resultado.xlsx.nombre-largo", day_ago, True)]
        for name, stamp, _ in cases:
            with open(os.path.join(folder, name), "w") as partial:
                partial.write("a medias")
            os.utime(os.path.join(folder, name), (stamp, stamp))
        run = subprocess.run([CLI, "buscar", "--base", SAMPLE, "--partido=PRI", "--salida",
                              os.path.join(folder, "resultado.xlsx")], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        for name, _, kept in cases:
            self.assertEqual(os.path.exists(os.path.join(folder, name)), kept, name)
        # A data file's search takes the day-old partial files of its own kind.
        run = subprocess.run([CLI, "buscar", "--base", SAMPLE, "--partido=PRI", "--salida",
                              os.path.join(folder, "datos.csv")], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse(os.path.exists(os.path.join(folder, ".datos.csv.aB3dE6")))
        self.assertTrue(os.path.exists(os.path.join(folder, ".reciente.xlsx.aB3dE6")))


if __name__ == "__main__":
    unittest.main()
