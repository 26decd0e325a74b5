"""contar: initiatives and records, each equal to a count made apart from the program."""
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
