"""contar, and buscar's CSV and JSON: the same records, order and values as the workbook."""
import csv
import datetime
import io
import json
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import unittest
from urllib.parse import unquote

import openpyxl

from test_cli import CAPTIONS, CLI, COLUMNS, HOSTILE, SAMPLE, cli, link_cell, make_db, shown, skip_unless_in_ci

FIELDS = COLUMNS[:29]
LINK_COLUMNS = [5] + list(range(20, 28))
# A record's keys in JSON: the columns, and the ISO date beside its three parts.
JSON_KEYS = FIELDS[:17] + ["fecha"] + FIELDS[17:]
ISO_DATE = re.compile(r"^\d{4}-\d\d-\d\d$")
# The sample's records, as JSON types them: numbers where the table holds numbers.
SAMPLE_SCHEMA = dict({key: (str, type(None)) for key in JSON_KEYS},
                     folio=(int,), dia_presento=(int,), mes_presento=(int,), anio_presento=(int,), fecha=(str,))


def read_csv(text):
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return rows[0], rows[1:]


def date_part(value):
    """A part of a date as a whole number: stored as one, or written with up to four digits."""
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    if isinstance(value, str):
        value = value.strip(" ")
        value = int(value) if value.isascii() and value.isdigit() and len(value) <= 4 else None
    return value if isinstance(value, int) and 0 <= value <= 9999 else None


def iso_date(day, month, year):
    """The "fecha" a record's three date parts give: None when one is missing or no day."""
    day, month, year = date_part(day), date_part(month), date_part(year)
    try:
        return datetime.date(year, month, day).isoformat() if year >= 100 else None
    except (TypeError, ValueError):
        return None


def read_json(text):
    """The records of a JSON array, each checked: its keys in order, only JSON's own kinds of
    value, and "fecha" as its three parts say."""
    records = json.loads(text)
    for record in records:
        assert list(record) == JSON_KEYS, list(record)
        assert all(value is None or type(value) in (str, int, float) for value in record.values()), record
        date = record["fecha"]
        assert date is None or ISO_DATE.match(date), date
        assert date == iso_date(record["dia_presento"], record["mes_presento"], record["anio_presento"]), record
    return [[record[field] for field in FIELDS] for record in records]


def same_value(text, value):
    """Whether a CSV text and a JSON value are the same datum: null is the empty text, a number
    the number the text writes."""
    if value is None:
        return text == ""
    if isinstance(value, int):
        return text == str(value)
    if isinstance(value, float):
        return float(text) == value
    return text == value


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
        self.assertEqual(len(from_csv), len(from_json))
        for csv_row, json_row in zip(from_csv, from_json):
            for field, text, value in zip(FIELDS, csv_row, json_row):
                self.assertTrue(same_value(text, value), (field, text, value))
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
        # JSON keeps each number as a number, whole and exact, a text as text, and Null as null.
        typed = dict(zip(FIELDS, from_json[0]))
        self.assertEqual([(typed[c], type(typed[c])) for c in held],
                         [(7, int), (0.1234567890123456, float), (12345678901234567, int), (1e20, float), ("5", str),
                          (-2.5, float)])
        self.assertEqual([dict(zip(FIELDS, from_json[1]))[c] for c in held], [None] * len(held))
        # A real stays a real (past 15 digits too), an integer of more than 15 digits stays its text,
        # and a text that reads as a number becomes one.
        cells = {c: sheet.cell(row=2, column=FIELDS.index(c) + 1).value for c in held}
        self.assertEqual(cells, {"dia_presento": 7, "mes_presento": 0.1234567890123456, "anio_presento": "12345678901234567",
                                 "status": 1e20, "comision_asignada": 5, "observaciones": -2.5})

    @unittest.skipUnless(os.path.exists(SAMPLE), "sample database not built")
    def test_json_and_ndjson_of_the_sample_are_typed_records(self):
        for criteria in ([], ["--legislatura", "LX", "--partido", "PAN"], ["--palabra", "no existe tal cosa"]):
            array = cli("buscar", *criteria, "--salida", "-", "--formato", "json")
            lines = cli("buscar", *criteria, "--salida", "-", "--formato", "ndjson")
            self.assertEqual((array.returncode, lines.returncode), (0, 0), criteria)
            records = json.loads(array.stdout)
            read_json(array.stdout)
            self.assertEqual(len(records), int(cli("contar", "--registros", *criteria).stdout), criteria)
            for record in records:
                for key, kinds in SAMPLE_SCHEMA.items():
                    self.assertIsInstance(record[key], kinds, (key, record[key]))
            # One object a line, the same objects, and no line for an empty result.
            self.assertEqual([json.loads(line) for line in lines.stdout.splitlines()], records, criteria)
            self.assertEqual(lines.stdout.count("\n"), len(records))

    def test_the_iso_date_stands_beside_its_three_parts(self):
        cases = [(("5", "3", "2010"), "2010-03-05"), ((" 7 ", "12", "1999"), "1999-12-07"),
                 (("29", "02", "2008"), "2008-02-29"), (("31", "02", "2010"), None), (("", "3", "2010"), None),
                 ((None, "3", "2010"), None), (("5", "marzo", "2010"), None), (("5", "3", "10"), None),
                 (("5", "3", "20100"), None)]
        base = os.path.join(self.folder, "db.mdb")
        make_db(base, [{"folio": "%02d" % k, "dia_presento": day, "mes_presento": month, "anio_presento": year}
                       for k, ((day, month, year), _) in enumerate(cases)])
        result = cli("buscar", "--base", base, "--salida", "-", "--formato", "ndjson")
        self.assertEqual(result.returncode, 0, result.stderr)
        dates = [json.loads(line)["fecha"] for line in result.stdout.splitlines()]
        self.assertEqual(dates, [date for _, date in cases])

    def test_a_byte_order_mark_opens_the_csv_as_utf8(self):
        base = os.path.join(self.folder, "db.mdb")
        make_db(base, [{"folio": "1", "tema_general": "Reelección", "nombre_presento": "Peña, Muñoz"}])
        marked = os.path.join(self.folder, "marcado.csv")
        result = cli("buscar", "--base", base, "--salida", marked, "--bom")
        self.assertEqual(result.returncode, 0, result.stderr)
        piped = subprocess.run([CLI, "buscar", "--base", base, "--salida", "-", "--bom"], capture_output=True,
                               timeout=60)
        plain = subprocess.run([CLI, "buscar", "--base", base, "--salida", "-"], capture_output=True, timeout=60)
        with open(marked, "rb") as file:
            self.assertEqual(file.read(), piped.stdout)
        self.assertEqual(piped.stdout, b"\xef\xbb\xbf" + plain.stdout)
        lists = subprocess.run([CLI, "listas", "--base", base, "--formato", "csv", "--bom"], capture_output=True,
                               timeout=60)
        self.assertTrue(lists.stdout.startswith(b"\xef\xbb\xbflista,opcion,valor,iniciativas\r\n"), lists.stdout)
        for args in (["buscar", "--salida", "-", "--formato", "json", "--bom"], ["buscar", "--salida", "x.xlsx", "--bom"],
                     ["buscar", "--resumen", "--bom"], ["listas", "--bom"], ["listas", "--formato", "json", "--bom"]):
            refused = cli(*args, "--base", base)
            self.assertEqual((refused.returncode, refused.stdout), (2, ""), args)
            self.assertIn("--bom es solo para CSV", refused.stderr)
        # A spreadsheet program that finds the mark reads UTF-8: accents intact, the mark in no cell.
        if not shutil.which("soffice"):
            skip_unless_in_ci(self, "Falta LibreOffice")
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + self.folder + "/perfil",
                        "--infilter=CSV:44,34,0", "--convert-to", "xlsx", "--outdir", self.folder, marked],
                       capture_output=True, timeout=180, check=True)
        sheet = openpyxl.load_workbook(os.path.join(self.folder, "marcado.xlsx")).active
        self.assertEqual([cell.value for cell in sheet[1]], CAPTIONS)
        self.assertEqual((sheet["D2"].value, sheet["H2"].value), ("Reelección", "Peña, Muñoz"))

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
