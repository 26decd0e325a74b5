"""contar: initiatives and records, each equal to a count made apart from the program."""
import json
import os
import sqlite3
import tempfile
import unittest

from test_cli import SAMPLE, cli, make_db


def independent(db, where="", args=()):
    """Initiatives (distinct trimmed codes) and records, counted by Python's own sqlite3."""
    with sqlite3.connect(db) as connection:
        codes = [row[0] for row in connection.execute("SELECT codigo FROM iniciativas " + where, args)]
    return len({(code or "").strip(" ") for code in codes}), len(codes)


def said(initiatives, records):
    return "%d %s (%d %s)\n" % (initiatives, "iniciativa" if initiatives == 1 else "iniciativas",
                                records, "registro" if records == 1 else "registros")


class Count(unittest.TestCase):
    def test_initiatives_and_records_equal_independent_counts(self):
        cases = [
            ([], ""),
            (["--partido", "PAN"], "WHERE 'PAN' IN (partido_1, partido_2, partido_3, partido_4, partido_5)"),
            (["--legislatura", "LX"], "WHERE codigo LIKE '%LX'"),
            (["--tema-general", "Reelección"], "WHERE tema_general = 'Reelección'"),
            (["--nombre", "zzzz"], "WHERE 0"),
        ]
        for args, where in cases:
            with self.subTest(args=args):
                initiatives, records = independent(SAMPLE, where)
                result = cli("contar", *args)
                self.assertEqual((result.returncode, result.stdout), (0, said(initiatives, records)))
                alone = cli("contar", "--registros", *args)
                self.assertEqual((alone.returncode, alone.stdout), (0, "%d\n" % records))
        self.assertEqual(cli("contar").stdout, "789 iniciativas (2278 registros)\n")

    def test_one_initiative_of_several_records_and_codes_with_blanks(self):
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "db.mdb")
            make_db(db, [{"codigo": "7-LX", "tema_general": "A"}, {"codigo": " 7-LX ", "tema_general": "B"},
                         {"codigo": "7-LX", "tema_general": "C"}, {"codigo": "8-LX", "partido_1": "PT"}])
            self.assertEqual(cli("contar", "--base", db, "--partido", "PT").stdout, said(1, 1))
            self.assertEqual(cli("contar", "--base", db).stdout, said(2, 4))
            self.assertEqual(independent(db), (2, 4))
            three = cli("contar", "--base", db, "--legislatura", "LX")  # " 7-LX " ends with a blank
            self.assertEqual(three.stdout, said(*independent(db, "WHERE codigo LIKE '%LX'")))


class DatesJsonAndUnlistedValues(unittest.TestCase):
    def test_iso_dates_search_as_the_calendar_form(self):
        cases = [(["--desde", "2009-01-01"], ["--desde", "1/01/2009"]),
                 (["--hasta", "2000-12-31"], ["--hasta", "31/12/2000"]),
                 (["--desde", "2007-3-5", "--hasta", "2008-02-29"], ["--desde", "5/03/2007", "--hasta", "29/02/2008"]),
                 (["--desde", " 2006-06-01 ", "--partido", "PRI"], ["--desde", "1/06/2006", "--partido", "PRI"])]
        for iso, calendar in cases:
            with self.subTest(iso=iso):
                for command in (["contar"], ["sql"], ["contar", "--formato", "json"]):
                    by_iso, by_calendar = cli(*command, *iso), cli(*command, *calendar)
                    self.assertEqual((by_iso.returncode, by_iso.stdout, by_iso.stderr),
                                     (0, by_calendar.stdout, ""), command)
                self.assertNotEqual(cli("contar", "--registros", *iso).stdout, cli("contar", "--registros").stdout)

    def test_a_date_that_is_none_names_the_accepted_forms(self):
        forms = "; una fecha se escribe d/mm/aaaa (1/01/2009) o aaaa-mm-dd (2009-01-01)\n"
        for args in (["--desde", "2009-13-01"], ["--hasta", "2009-02-30"], ["--desde", "01/2009"]):
            for command in ("contar", "sql", "listas"):
                result = cli(command, *args)
                self.assertEqual((result.returncode, result.stdout), (2, ""), (command, args))
                self.assertEqual(result.stderr, "propuestario-cli: Fecha inválida, verifique por favor: %s «%s»%s"
                                 % (args[0], args[1], forms))

    def test_the_count_as_json(self):
        for args in ([], ["--partido", "PAN"], ["--nombre", "zzzz"], ["--amplia", "--palabra", "reelección senadores"]):
            line, data = cli("contar", *args), cli("contar", "--formato", "json", *args)
            self.assertEqual(data.returncode, 0, data.stderr)
            count = json.loads(data.stdout)
            self.assertEqual(list(count), ["iniciativas", "registros", "casi_todas"])
            self.assertEqual([type(value) for value in count.values()], [int, int, bool])
            self.assertIn("%d %s" % (count["iniciativas"], "iniciativa" if count["iniciativas"] == 1 else "iniciativas"),
                          line.stdout)
            self.assertEqual(count["registros"], int(cli("contar", "--registros", *args).stdout))
            self.assertEqual(count["casi_todas"], "casi todas" in line.stdout)

    def test_a_value_no_list_holds_is_warned_with_the_closest_entries(self):
        caption = {"--legislatura": "Legislatura", "--tema-general": "Tema general",
                   "--partido": "Nombre del partido político que presentó la iniciativa"}
        cases = [(["--legislatura", "FOO"], "; ninguna entrada se le parece (propuestario-cli listas las muestra)"),
                 (["--partido", "PRX"], "; ¿quiso decir «PRD», «PRI» o «PAN»?"),
                 (["--legislatura", "LXX"], "; ¿quiso decir «LX», «LIX» o «LXI»?"),
                 (["--tema-general", "Reeleccion"], "; ¿quiso decir «Reelección»?")]
        for args, closest in cases:
            with self.subTest(args=args):
                result = cli("contar", *args)
                self.assertEqual((result.returncode, result.stdout), (0, "0 iniciativas (0 registros)\n"))
                self.assertEqual(result.stderr, "propuestario-cli: aviso: %s «%s» no está en la lista «%s»%s\n"
                                 % (args[0], args[1], caption[args[0]], closest))
                self.assertEqual(cli("buscar", *args, "--salida", "-").stderr.splitlines()[-1],
                                 result.stderr.strip())
        # Listed values, in any letter case, are never warned about, even when nothing is found.
        for args in (["--partido", "pan", "--nombre", "zzzz"], ["--legislatura", "lx", "--tema-general", "reelección"]):
            self.assertEqual(cli("contar", *args).stderr, "", args)
