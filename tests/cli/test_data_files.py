"""contar, and buscar's CSV and JSON: the same records, order and values as the workbook."""
import csv
import io
import json
import os
import sqlite3
import subprocess
import tempfile
import unittest
from urllib.parse import unquote

import openpyxl

from test_cli import CAPTIONS, CLI, COLUMNS, HOSTILE, SAMPLE, cli, link_cell, make_db, shown

FIELDS = COLUMNS[:29]
LINK_COLUMNS = [5] + list(range(20, 28))


def read_csv(text):
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return rows[0], rows[1:]


def read_json(text):
    records = json.loads(text)
    for record in records:
        assert list(record) == FIELDS, list(record)
    return [[record[field] for field in FIELDS] for record in records]


class Formats(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def search(self, base, *criteria):
        """The records of one search in the three formats, and its count."""
        args = ["--base", base, *criteria]
        for name in os.listdir(self.folder):
            if name.startswith("r."):
                os.remove(os.path.join(self.folder, name))
        xlsx, data = os.path.join(self.folder, "r.xlsx"), os.path.join(self.folder, "r.JSON")
        for command in (["buscar", *args, "--salida", xlsx], ["buscar", *args, "--salida", data]):
            result = cli(*command)
            self.assertEqual(result.returncode, 0, result.stderr)
        # CSV by default on the standard output, read as bytes so that its line ends stay as written.
        piped = subprocess.run([CLI, "buscar", *args, "--salida", "-"], capture_output=True, timeout=60)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertRegex(piped.stderr.decode(), "registros escritos en la salida estándar|No se encontrarón")
        heading, from_csv = read_csv(piped.stdout.decode())
        self.assertEqual(heading, CAPTIONS)
        with open(data, encoding="utf-8") as file:
            from_json = read_json(file.read())
        count = cli("contar", "--registros", *args)
        self.assertEqual(count.returncode, 0, count.stderr)
        sheet = openpyxl.load_workbook(xlsx).active if os.path.exists(xlsx) else None
        return sheet, from_csv, from_json, int(count.stdout)

    def assert_same_records(self, sheet, from_csv, from_json):
        self.assertEqual(from_csv, from_json)
        rows = list(sheet.iter_rows(min_row=2))
        self.assertEqual(len(rows), len(from_csv))
        for cells, values in zip(rows, from_csv):
            for index, (cell, value) in enumerate(zip(cells, values)):
                shown_value, address = link_cell(cell)
                if index in LINK_COLUMNS and address and not value:
                    value = os.path.basename(unquote(address))  # an empty link shows its file name
                if isinstance(shown_value, float) or isinstance(shown_value, int):
                    self.assertEqual(float(value.replace(",", "")), shown_value)
                else:
                    self.assertEqual(shown_value, value or None, (FIELDS[index], value))

    @unittest.skipUnless(os.path.exists(SAMPLE), "sample database not built")
    def test_count_and_formats_agree_on_the_sample(self):
        for criteria in ([], ["--legislatura", "LX", "--palabra", "elección"], ["--desde", "1/01/2009"],
                         ["--partido", "PRI", "--hasta", "31/12/2000"], ["--palabra", "no existe tal cosa"]):
            sheet, from_csv, from_json, count = self.search(SAMPLE, *criteria)
            self.assertEqual(count, len(from_csv), criteria)
            if count:
                self.assert_same_records(sheet, from_csv, from_json)
            else:
                self.assertIsNone(sheet)
                self.assertEqual(from_json, [])

    def test_data_is_written_as_stored_never_as_formulas(self):
        base = os.path.join(self.folder, "db.mdb")
        make_db(base, [{"folio": "007", "codigo": " 1-LX ", "titulo_iniciativa": "=HYPERLINK(\"x\",\"y\")",
                        "nombre_presento": "=1+1", "status": "+1-2", "partido_1": "a,b", "partido_2": "\"PRI\"",
                        "contenido_tematico": "línea\r\notra\nmás", "observaciones": "@SUMA(A1)",
                        "dia_presento": "1,000", "ley_secundaria_modificar1": "  Ley  "}])
        db = sqlite3.connect(base)
        for k, raw in enumerate(HOSTILE):
            db.execute("INSERT INTO iniciativas (folio, tema_general) VALUES (?, CAST(? AS TEXT))", ["h%d" % k, raw])
        db.commit()
        db.close()
        sheet, from_csv, from_json, count = self.search(base)
        self.assertEqual(count, 1 + len(HOSTILE))
        self.assert_same_records(sheet, from_csv, from_json)
        first = dict(zip(FIELDS, from_csv[0]))
        self.assertEqual((first["codigo"], first["titulo_iniciativa"], first["nombre_presento"], first["status"],
                          first["observaciones"], first["ley_secundaria_modificar1"]),
                         ("1-LX", "=HYPERLINK(\"x\",\"y\")", "=1+1", "+1-2", "@SUMA(A1)", "Ley"))
        self.assertEqual([row[3] for row in from_csv[1:]], [shown(raw) for raw in HOSTILE])

    def test_numbers_are_written_as_the_database_holds_them(self):
        base = os.path.join(self.folder, "db.mdb")
        held = {"dia_presento": 7, "mes_presento": 0.1234567890123456, "anio_presento": 12345678901234567,
                "status": 1e20, "comision_asignada": "5", "observaciones": -2.5}
        db = sqlite3.connect(base)
        # Columns without a declared type keep each value as it is given.
        db.execute("CREATE TABLE iniciativas (%s)" % ", ".join(
            c if c in held else c + " TEXT COLLATE NOCASE" for c in COLUMNS))
        db.execute("INSERT INTO iniciativas (folio, %s) VALUES ('1', %s)" % (", ".join(held), ", ".join("?" * len(held))),
                   list(held.values()))
        db.execute("INSERT INTO iniciativas (folio) VALUES ('2')")
        db.commit()
        db.close()
        sheet, from_csv, from_json, count = self.search(base)
        self.assertEqual(count, 2)
        self.assert_same_records(sheet, from_csv, from_json)
        written = dict(zip(FIELDS, from_csv[0]))
        self.assertEqual([written[c] for c in held], ["7", "0.1234567890123456", "12345678901234567", "1e+20", "5", "-2.5"])
        # A real stays a real (past 15 digits too), an integer of more than 15 digits stays its text,
        # and a text that reads as a number becomes one.
        cells = {c: sheet.cell(row=2, column=FIELDS.index(c) + 1).value for c in held}
        self.assertEqual(cells, {"dia_presento": 7, "mes_presento": 0.1234567890123456, "anio_presento": "12345678901234567",
                                 "status": 1e20, "comision_asignada": 5, "observaciones": -2.5})

    def test_usage(self):
        base = os.path.join(self.folder, "db.mdb")
        make_db(base, [{"folio": "1"}])
        for args in (["contar", "--desde", "31/02/2010"], ["contar", "--desde", "2/01/2009", "--hasta", "1/01/2009"],
                     ["buscar", "--salida", "-", "--formato", "xlsx"], ["buscar", "--salida", "x", "--formato", "ods"]):
            result = cli(*args, "--base", base)
            self.assertEqual((result.returncode, result.stdout), (2, ""), args)
        self.assertIn("Fecha inválida, verifique por favor", cli("contar", "--desde", "31/02/2010").stderr)
        out = os.path.join(self.folder, "datos.xlsx")
        result = cli("buscar", "--base", base, "--formato", "CSV", "--salida", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, encoding="utf-8", newline="") as file:
            self.assertEqual(file.read().splitlines(keepends=True)[1], "1" + "," * 28 + "\r\n")
        missing = cli("contar", "--base", os.path.join(self.folder, "no.mdb"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn("no.mdb", missing.stderr)
        failed = cli("buscar", "--base", base, "--salida", os.path.join(self.folder, "no", "x.csv"))
        self.assertEqual(failed.returncode, 1)
        self.assertEqual(sorted(os.listdir(self.folder)), ["datos.xlsx", "db.mdb"])


if __name__ == "__main__":
    unittest.main()
