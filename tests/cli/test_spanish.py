"""The command line speaks Spanish whatever goes wrong: help, usage and every parser error,
for every subcommand and every option that takes a value."""
import os
import re
import subprocess
import unittest

BIN = os.environ.get("PROPUESTARIO_BIN", os.path.join(os.path.dirname(__file__), "../../build/bin"))
CLI = os.path.join(BIN, "propuestario-cli")

# Words of the argument library's own texts (labels, help, errors) that must never show.
ENGLISH = re.compile(r"\b(Usage|Options|OPTIONS|Positionals|Subcommands?|SUBCOMMANDS?|Print|help message|"
                     r"exit|required|REQUIRED|[Ee]xpected|Run with|information|TEXT|ENUM|INT|FLOAT|value|"
                     r"FAILED|Check|arguments?|missing|convert|allowed|not|was|were|the|[Oo]ption)\b")


def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


def section(help_text, title):
    """The first words of the lines of a help section ("Órdenes:", "Opciones:")."""
    match = re.search(r"^%s:\n((?:  .*\n?)*)" % title, help_text, re.M)
    return [line.split()[0] for line in match.group(1).splitlines()] if match else []


def valued_options(help_text):
    """The options whose help line names the kind of value they take."""
    return re.findall(r"^\s+(?:-\w,)?(--[\w-]+) [A-ZÁÉÍÓÚÑ/|]+", help_text, re.M)


class SpanishCommandLine(unittest.TestCase):
    def assertSpanish(self, result, args):
        said = result.stdout + result.stderr
        self.assertIsNone(ENGLISH.search(said), "%s: %s" % (args, said))

    def test_every_subcommand_speaks_spanish(self):
        top = cli("--help")
        self.assertEqual(top.returncode, 0)
        self.assertSpanish(top, ["--help"])
        commands = section(top.stdout, "Órdenes")
        self.assertGreaterEqual(len(commands), 5, top.stdout)
        cases = [([], 2), (["no-existe"], 2), (["--no-existe"], 2)]
        checked_options = []
        for command in commands:
            help_text = cli(command, "--help")
            self.assertEqual(help_text.returncode, 0, command)
            self.assertSpanish(help_text, [command, "--help"])
            options = valued_options(help_text.stdout)
            checked_options += options
            cases += [([command, "--no-existe", "x"], 2), ([command, "sobra"], 2)]
            # Each option without its value: last, or followed by another option.
            for option in options:
                cases += [([command, option], 2), ([command, option, "--help"], 0),
                          ([command, option, options[0] if option != options[0] else options[-1]], 2)]
        self.assertIn("--desde", checked_options)
        cases += [(["buscar", "--salida", "x.xlsx", "--formato", "pdf"], 2),
                  (["sql", "--base", ""], 2)]
        for args, code in cases:
            result = cli(*args)
            self.assertSpanish(result, args)
            if code == 2:
                self.assertEqual(result.returncode, 2, args)
                self.assertTrue(result.stderr.strip(), args)

    def test_an_option_without_its_value_is_a_usage_error(self):
        cases = [
            (["contar", "--desde"], "falta el valor de --desde"),
            (["contar", "--desde", "--hasta", "1/01/2009"], "falta el valor de --desde"),
            (["sql", "--legislatura"], "falta el valor de --legislatura"),
            (["buscar", "--salida"], "falta el valor de --salida"),
            (["buscar"], "falta la opción obligatoria --salida"),
            (["sql", "--no-existe"], "opción desconocida: «--no-existe»"),
            (["buscar", "--salida", "x.xlsx", "--formato", "pdf"],
             "valor no válido para --formato: «pdf»; los valores admitidos son csv, json, ndjson y xlsx"),
        ]
        for args, message in cases:
            result = cli(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, "", args)
            self.assertIn(message, result.stderr, args)
        # An explicitly empty value is still a value: an erased list text, no date.
        for args in (["sql", "--tema-especifico="], ["sql", "--tema-especifico", ""], ["sql", "--desde="]):
            self.assertEqual(cli(*args).returncode, 0, args)

    def test_unknown_words_are_named_as_typed(self):
        cases = [
            (["cuenta"], "propuestario-cli: orden desconocida: «cuenta»; "
                         "las órdenes son sql, contar, buscar, listas, convertir y cache"),
            (["contr", "--partido", "PRI"], "propuestario-cli: orden desconocida: «contr»; ¿quiso decir «contar»?"),
            (["--no-existe"], "propuestario-cli: opción desconocida: «--no-existe»"),
            (["contar", "--partdo", "PRI"],
             "propuestario-cli contar: opción desconocida: «--partdo»; ¿quiso decir «--partido»?"),
            (["contar", "--salida=x.csv"], "propuestario-cli contar: opción desconocida: «--salida»"),
            (["contar", "sobra", "otra"], "propuestario-cli contar: no se esperaba: «sobra otra»"),
            (["contar", "--formato", "jsn"],
             "propuestario-cli contar: valor no válido para --formato: «jsn»; el único valor admitido es json"),
            (["listas", "--formato", "xml"],
             "propuestario-cli listas: valor no válido para --formato: «xml»; los valores admitidos son csv y json"),
        ]
        for args, message in cases:
            result = cli(*args)
            command = "propuestario-cli" + ("" if args[0].startswith("-") or args[0] in ("cuenta", "contr")
                                            else " " + args[0])
            self.assertEqual((result.returncode, result.stdout, result.stderr),
                             (2, "", "%s\nPara ver las opciones: %s --help\n" % (message, command)), args)

    def test_every_error_line_names_the_program(self):
        cases = [["contar", "--base", "/no/existe.mdb"], ["listas", "--base", "/no/existe.mdb"],
                 ["contar", "--desde", "31/02/2010"], ["buscar", "--salida", "-", "--formato", "xlsx"],
                 ["buscar", "--resumen", "--salida", "x.csv"], ["buscar", "--resumen", "--formato", "json"],
                 ["buscar", "--palabra", "x"], ["contar", "--registros", "--formato", "json"], ["convertir", "--base", "/no/existe.mdb", "--salida", "x.sqlite"],
                 ["buscar", "--base", "/no/existe.mdb", "--salida", "/no/x.csv"]]
        for args in cases:
            result = cli(*args)
            self.assertIn(result.returncode, (1, 2), args)
            lines = result.stderr.splitlines()
            self.assertTrue(lines, args)
            for line in lines:
                self.assertRegex(line, "^(propuestario-cli( [a-z]+)?: |Para ver las opciones: )", args)


if __name__ == "__main__":
    unittest.main()
