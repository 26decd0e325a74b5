"""The programs in the shell: their versions, the window program without a display, the manual
page of every command and option, and bash completion of commands, options and list values."""
import gzip
import os
import re
import shlex
import subprocess
import tempfile
import unittest

from test_cli import BIN, CLI, cli, make_db, skip_unless_in_ci

WINDOW_PROGRAM = os.path.join(BIN, "propuestario")
MANUAL_DIR = os.environ.get("PROPUESTARIO_MANUAL_DIR", os.path.join(BIN, "../packaging/man"))
COMPLETION = os.environ.get("PROPUESTARIO_COMPLETION", os.path.join(
    os.path.dirname(__file__), "../../packaging/propuestario-cli.bash-completion"))
VERSION = os.environ.get("PROPUESTARIO_VERSION", "1.0")


def commands():
    """The commands the top-level help lists."""
    help_text = cli("--help").stdout
    listed = re.search(r"^Órdenes:\n((?:  .*\n?)*)", help_text, re.M).group(1)
    return [line.split()[0] for line in listed.splitlines()]


def options_of(*command):
    """The long options a command's help lists."""
    return re.findall(r"^  (?:-\w,)?(--[a-z][a-z-]*)", cli(*command, "--help").stdout, re.M)


def complete(*words, env=None):
    """What the completion function offers for the last of `words` (the command line so far)."""
    script = ('source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _propuestario_cli; '
              'printf "%s\\n" "${COMPREPLY[@]}"')
    result = subprocess.run(["bash", "-c", script, COMPLETION, CLI, *words], capture_output=True, text=True,
                            timeout=60, env=env)
    assert result.returncode == 0, result.stderr
    return [line for line in result.stdout.splitlines() if line]


class Versions(unittest.TestCase):
    def test_both_programs_tell_their_version(self):
        self.assertEqual((cli("--version").returncode, cli("--version").stdout),
                         (0, "propuestario-cli %s\n" % VERSION))
        if not os.path.exists(WINDOW_PROGRAM):
            self.skipTest("programa de ventanas no construido")
        no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for args in (["--version"], ["--help"]):
            result = subprocess.run([WINDOW_PROGRAM, *args], capture_output=True, text=True, timeout=30,
                                    env=no_display)
            self.assertEqual((result.returncode, result.stderr), (0, ""), args)
        self.assertEqual(result.stdout.count("--version"), 1)
        self.assertEqual(subprocess.run([WINDOW_PROGRAM, "--version"], capture_output=True, text=True,
                                        timeout=30).stdout, "propuestario %s\n" % VERSION)

    def test_the_window_program_without_a_display_says_so_and_ends_with_1(self):
        if not os.path.exists(WINDOW_PROGRAM):
            self.skipTest("programa de ventanas no construido")
        bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        cases = [(bare, [], "(no hay ninguna: DISPLAY y WAYLAND_DISPLAY no están definidas)"),
                 (bare, ["--otra-opcion"], "(no hay ninguna: DISPLAY y WAYLAND_DISPLAY no están definidas)"),
                 (dict(bare, DISPLAY=":987"), [], "«:987»"),  # named, but no server there
                 (dict(bare, QT_QPA_PLATFORM="xcb"), [], "(no hay ninguna")]
        for env, args, said in cases:
            result = subprocess.run([WINDOW_PROGRAM, *args], capture_output=True, text=True, timeout=30, env=env)
            self.assertEqual((result.returncode, result.stdout), (1, ""), (args, result.stderr))
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 2, result.stderr)
            self.assertTrue(lines[0].startswith("propuestario: no se pudo abrir la pantalla gráfica " + said), lines)
            self.assertIn("propuestario-cli", lines[1])


class ManualPage(unittest.TestCase):
    def page(self, program):
        path = os.path.join(MANUAL_DIR, program + ".1.gz")
        if not os.path.exists(path):
            skip_unless_in_ci(self, "No se escribieron los manuales (falta help2man) en " + MANUAL_DIR)
        with gzip.open(path, "rt", encoding="utf-8") as page:
            return path, page.read()

    def test_every_command_and_option_is_documented(self):
        path, page = self.page("propuestario-cli")
        text = page.replace("\\-", "-")
        sections = re.findall(r"^\.SH \"?([^\"\n]+)", page, re.M)
        for section in ("SINOPSIS", "DESCRIPCIÓN", "ÓRDENES", "CRITERIOS", "FORMATOS", "ESTADO DE SALIDA", "ENTORNO",
                        "ARCHIVOS", "EJEMPLOS"):
            self.assertIn(section, sections)
        documented = re.search(r"^\.SH ÓRDENES\n(.*?)^\.SH ", page, re.M | re.S).group(1)
        names = commands()
        self.assertGreaterEqual(len(names), 6)
        for command in names:
            self.assertRegex(documented, r'(?m)^\.BI? "?%s\b' % command, command)
            for option in options_of(command):
                self.assertIn(option, text, (command, option))
            for kind in re.findall(r"^  --formato VALOR:([a-z|]+)", cli(command, "--help").stdout, re.M):
                for name in kind.split("|"):
                    self.assertRegex(text, r"\b%s --formato %s\b|--formato %s\b" % (command, name, name), name)
        for option in options_of():
            self.assertIn(option, text)
        exits = re.search(r"^\.SH \"ESTADO DE SALIDA\"\n(.*?)^\.SH ", page, re.M | re.S).group(1)
        for code in ("0", "1", "2", "130"):
            self.assertRegex(exits, r"(?m)^\.BR? %s\b" % code)
        for variable in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "HOME", "TMPDIR", "MDB_JET3_CHARSET"):
            self.assertRegex(text, r"(?m)^\.B %s$" % variable)
        # Every example is a command line that the program parses.
        examples = re.search(r"^\.SH EJEMPLOS\n(.*?)^\.SH ", text, re.M | re.S).group(1)
        lines = [line for line in examples.splitlines() if line.startswith("propuestario-cli ")]
        self.assertGreaterEqual(len(lines), 5)
        for line in lines:
            words = shlex.split(line.split(" | ")[0])[1:]
            self.assertEqual(cli(words[0], *words[1:], "--help").returncode, 0, line)
        # As man and lintian read it: no warning.
        checked = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path],
                                 capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual((checked.returncode, checked.stderr), (0, ""))

    def test_the_window_programs_page_tells_its_exit_codes_and_files(self):
        _, page = self.page("propuestario")
        for section in ("ESTADO DE SALIDA", "ENTORNO", "ARCHIVOS"):
            self.assertIn(".SH \"%s\"" % section if " " in section else ".SH %s" % section, page)
        self.assertIn("\\-\\-version", page)


class BashCompletion(unittest.TestCase):
    def test_commands_options_and_list_values_complete(self):
        parties = [line for line in cli("listas").stdout.split("[Nombre del partido")[1].splitlines()[2:]
                   if not line.startswith("[")]
        cases = [
            (["contar", "--partido", "PR"], [p for p in parties if p.lower().startswith("pr")]),
            (["contar", "--partido", "pr"], [p for p in parties if p.lower().startswith("pr")]),
            (["buscar", "--tema-general", "Reelecc"], ["Reelección"]),
            (["listas", "--tema-general", "Candidaturas", "--tema-especifico", "Candidaturas\\ i"],
             ["Candidaturas\\ independientes"]),
            (["bu"], ["buscar"]),
            (["--v"], ["--version"]),
            (["buscar", "--formato", ""], ["csv", "json", "ndjson", "xlsx"]),
            (["listas", "--formato", ""], ["csv", "json"]),
            (["contar", "--reg"], ["--registros"]),
            (["listas", "--f"], ["--formato"]),
            (["sql", "--desde", ""], []),
        ]
        self.assertIn("PRD", cases[0][1])
        for words, offered in cases:
            self.assertEqual(sorted(complete(*words)), sorted(offered), words)
        self.assertEqual(sorted(complete("")), sorted(commands() + ["--help", "--version"]))

    def test_values_come_from_the_database_of_base(self):
        with tempfile.TemporaryDirectory() as folder:
            base = os.path.join(folder, "otra base.mdb")
            make_db(base, [{"folio": "1", "codigo": "1-LX", "partido_1": "Verde y Más", "partido_2": "PRI"}])
            self.assertEqual(sorted(complete("contar", "--base", base.replace(" ", "\\ "), "--partido", "")),
                             ["PRI", "Verde\\ y\\ Más"])
            self.assertEqual(complete("contar", "--base", '"%s"' % base, "--partido", "v"), ["Verde\\ y\\ Más"])


if __name__ == "__main__":
    unittest.main()


class SavedSearchesAndTheDefaultBase(unittest.TestCase):
    def test_a_saved_search_runs_as_its_criteria_and_the_environment_names_the_base(self):
        with tempfile.TemporaryDirectory() as folder:
            config = os.path.join(folder, "config")
            # The file the window writes: one «clave = valor» line per criterion.
            os.makedirs(os.path.join(config, "propuestario", "busquedas"))
            with open(os.path.join(config, "propuestario", "busquedas", "Mía.busqueda"), "w",
                      encoding="utf-8") as saved:
                saved.write("# Búsqueda de Propuestario\npartido = PRD\npalabra = reelección\n")
            env = dict(os.environ, XDG_CONFIG_HOME=config)
            run = lambda *args: subprocess.run([CLI, *args], capture_output=True, text=True, env=env, timeout=120)
            by_name = run("buscar", "--guardada", "Mía", "--salida", "-", "--formato", "csv")
            by_criteria = run("buscar", "--partido", "PRD", "--palabra", "reelección", "--salida", "-",
                              "--formato", "csv")
            self.assertEqual(by_name.returncode, 0, by_name.stderr)
            self.assertEqual(by_name.stdout, by_criteria.stdout)
            self.assertGreater(len(by_name.stdout.splitlines()), 1)
            # Criteria given besides change it; a name not saved is refused, naming the saved ones.
            self.assertEqual(run("contar", "--guardada", "Mía", "--legislatura", "LX").stdout,
                             run("contar", "--partido", "PRD", "--palabra", "reelección", "--legislatura",
                                 "LX").stdout)
            missing = run("contar", "--guardada", "Otra")
            self.assertEqual(missing.returncode, 2)
            self.assertIn("«Otra»", missing.stderr)
            self.assertIn("«Mía»", missing.stderr)

            other = os.path.join(folder, "otra.sqlite")
            make_db(other, [{"folio": "1", "codigo": "1-LX"}])
            env["PROPUESTARIO_BASE"] = other
            self.assertEqual(run("contar").stdout, "1 iniciativa (1 registro)\n")
