"""Look and links of the result workbook, read back with openpyxl from what propuestario-cli writes."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile
from urllib.parse import quote, unquote

import openpyxl

from test_cli import CLI, link_cell, make_db, skip_unless_in_ci

CONSTITUCION = "Constitución Política de los Estados Unidos Mexicanos"
COFIPE = "Código Federal de Instituciones y Procedimientos Electorales"
PREMIOS = "Ley de Premios Estímulos y Recompensas Civiles"
LAW_FIELDS = ["normatividad_modificar"] + ["ley_secundaria_modificar%d" % i for i in range(1, 8)]
LAW_LETTERS = ["U", "V", "W", "X", "Y", "Z", "AA", "AB"]
LETTERS = ["A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
           "T"] + LAW_LETTERS + ["AC"]
# Heading fill and width of every column, A to AC.
GREY, ROSE = "FFC0C0C0", "FFFF99CC"
FILLS = [ROSE, GREY, GREY, ROSE, ROSE, GREY, ROSE, ROSE, ROSE, GREY, GREY, GREY, GREY, GREY, ROSE, ROSE,
         ROSE, GREY, GREY, ROSE, GREY, ROSE, ROSE, ROSE, ROSE, ROSE, ROSE, ROSE, GREY]
WIDTHS = [11, 11, 13.14, 23, 35, 52, 30.86, 31, 27.14, 19.21, 19.21, 19.21, 19.21, 19.21, 17, 17, 17, 49.57,
          61.29, 70, 27.14, 25, 25, 25, 25, 25, 25, 25, 50]


def stored_width(width):
    """A column width in characters as an .xlsx file stores it (default font, 7-pixel digits)."""
    pixels = int(width * 7 + 0.5) + 5
    return int(pixels / 7 * 256) / 256


def run_cli(cli, db, out):
    result = subprocess.run([cli, "buscar", "--base", db, "--salida", out],
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return result


class ProgramFolder:
    """The command-line companion copied into a folder whose path has blanks and accents, so that
    its links point there."""

    def __init__(self):
        self.temp = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.temp.name, "Programa de búsqueda ñ")
        os.mkdir(self.path)
        self.cli = os.path.join(self.path, "propuestario-cli")
        shutil.copy2(CLI, self.cli)

    def file(self, name):
        return os.path.join(self.temp.name, name)

    def url(self, name):
        return "file://" + quote(os.path.join(self.path, name), safe="/")


class Layout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = ProgramFolder()
        db = cls.folder.file("db.mdb")
        make_db(db, [
            # A Null folio sorts first: row 2.
            {"folio": None, "codigo": "2-LX", "titulo_iniciativa": "Otro"},
            {"folio": "001", "codigo": "1-LX", "titulo_iniciativa": "Corto", "dia_presento": "5",
             "normatividad_modificar": "No aplica", "observaciones": "texto"},
            {"folio": "3", "codigo": "3-LX", "titulo_iniciativa": "Más"},
        ])
        out = cls.folder.file("out.xlsx")
        run_cli(cls.folder.cli, db, out)
        cls.sheet = openpyxl.load_workbook(out).active

    @classmethod
    def tearDownClass(cls):
        cls.folder.temp.cleanup()

    def assert_data_format(self, style, where):
        for edge in ("left", "right", "top", "bottom"):
            self.assertEqual(getattr(style.border, edge).style, "thin", where)
        self.assertEqual(style.alignment.horizontal, "left", where)
        self.assertEqual(style.alignment.vertical, "top", where)
        self.assertTrue(style.alignment.wrap_text, where)

    def test_heading_row(self):
        sheet = self.sheet
        self.assertEqual(sheet.row_dimensions[1].height, 35.25)
        row = sheet.row_dimensions[1]
        self.assertTrue(row.customFormat)  # reaches beyond AC
        self.assertEqual((row.alignment.horizontal, row.alignment.vertical), ("center", "center"))
        self.assertTrue(row.alignment.wrap_text)
        for index, letter in enumerate(LETTERS):
            cell = sheet[letter + "1"]
            self.assertEqual((cell.fill.fill_type, cell.fill.fgColor.rgb), ("solid", FILLS[index]), letter)
            for edge in ("left", "right", "top", "bottom"):
                self.assertEqual(getattr(cell.border, edge).style, "thin", letter)
            self.assertEqual((cell.alignment.horizontal, cell.alignment.vertical), ("center", "center"))
            self.assertTrue(cell.alignment.wrap_text)
            self.assertEqual((cell.font.b, cell.font.u, cell.font.sz), (False, None, 11), letter)
        self.assertEqual(sheet["AD1"].fill.fill_type, None)
        self.assertEqual(sheet["AD1"].border.left.style, None)

    def test_data_rows_exactly_as_many_as_records(self):
        sheet = self.sheet
        for r in (2, 3, 4):
            row = sheet.row_dimensions[r]
            self.assertEqual(row.height, 180)
            self.assertTrue(row.customFormat)
            self.assert_data_format(row, "row %d" % r)
        # Every written cell repeats the row's format: plain text, number, folio, link, plain law.
        for ref in ("A2", "A3", "B3", "O3", "F3", "F4", "U3", "V3", "AC3"):
            self.assert_data_format(sheet[ref], ref)
        # V3 is an empty law value: a blank cell with the row's format and no link.
        self.assertEqual((sheet["O3"].value, link_cell(sheet["U3"]), link_cell(sheet["V3"])),
                         (5, ("No aplica", None), (None, None)))
        below = sheet.row_dimensions[5]
        self.assertIsNone(below.height)
        self.assertFalse(below.customFormat)

    def test_column_a_is_text_and_widths(self):
        sheet = self.sheet
        self.assertEqual(sheet.column_dimensions["A"].number_format, "@")
        for ref in ("A1", "A2", "A3", "A4"):
            self.assertEqual(sheet[ref].number_format, "@", ref)
        self.assertIsNone(sheet["A2"].value)  # Null folio: empty, still text-formatted
        self.assertEqual(sheet["A3"].value, "001")
        self.assertEqual(sheet["B2"].number_format, "General")
        for index, letter in enumerate(LETTERS):
            self.assertEqual(sheet.column_dimensions[letter].width, stored_width(WIDTHS[index]), letter)

    def test_filter_panes_and_selection(self):
        sheet = self.sheet
        self.assertEqual(sheet.auto_filter.ref, "A1:AC4")
        self.assertEqual(sheet.freeze_panes, "A2")
        self.assertEqual(sheet.sheet_view.pane.state, "frozen")
        self.assertEqual(sheet.sheet_view.selection[-1].activeCell, "A2")
        self.assertEqual(sheet.sheet_view.selection[-1].sqref, "A2")


FORMULA_LIKE_TITLE = '=HYPERLINK("http://x","y") _x0041_ ' + '"' * 300 + "\n" + "ñ" * 300


def as_excel_reads(stored):
    """A cached text with its "_xHHHH_" escapes read as spreadsheet programs read them."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), stored)


class Links(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = ProgramFolder()
        records = []

        def add(**fields):
            records.append(dict({"folio": str(len(records) + 1)}, **fields))

        for codigo, legislatura in [("443-LX", "LVIII"), ("778-LXI", "LXI"), ("641-LXI", "LXI"),
                                    ("640-LXI", "LXI"), ("641-LX", "LX"), ("1234-LXI", "LXI"),
                                    ("ABC-LXI", "LXI"), ("  447-LX ", "LX")]:
            add(codigo=codigo, legislatura=legislatura, titulo_iniciativa="Título de " + codigo.strip())
        # Law columns: "No aplica" in U plain, every other column on its own value.
        add(codigo="9-LX", titulo_iniciativa="", normatividad_modificar="No aplica",
            ley_secundaria_modificar1="Ley Secundaria", ley_secundaria_modificar2="  Decreto ",
            ley_secundaria_modificar3="Ley General de Partidos", ley_secundaria_modificar4=None,
            ley_secundaria_modificar5="no aplica", ley_secundaria_modificar6="",
            ley_secundaria_modificar7="Ley #1 100% ¿sí?")
        # Dates: fecha1 only for U, fecha2 only for V to AB.
        add(codigo="10-LX", fecha1="05-03-2010", fecha2="2010-04-01",
            normatividad_modificar=CONSTITUCION, ley_secundaria_modificar1=CONSTITUCION,
            ley_secundaria_modificar7=COFIPE)
        add(codigo="11-LX", fecha1="", fecha2="2010-04-01", normatividad_modificar=COFIPE,
            ley_secundaria_modificar2=COFIPE)
        # Folio 288, stored with blanks: only column V; the dated rule comes first.
        add(folio=" 288 ", codigo="12-LX", fecha2="", normatividad_modificar="Ley A",
            ley_secundaria_modificar1="Ley A", ley_secundaria_modificar2="Ley A")
        add(folio="288", codigo="13-LX", fecha2="2001", ley_secundaria_modificar1=CONSTITUCION)
        # A law whose address would pass the longest link a sheet takes.
        add(codigo="14-LX", ley_secundaria_modificar1="á" * 400)
        # A title that reads like a formula, with quotes, an escape-like text, a line break and
        # more characters than one formula literal takes.
        add(codigo="15-LX", titulo_iniciativa=FORMULA_LIKE_TITLE)
        db = cls.folder.file("db.mdb")
        make_db(db, records)
        cls.out = cls.folder.file("out.xlsx")
        cls.result = run_cli(cls.folder.cli, db, cls.out)
        cls.sheet = openpyxl.load_workbook(cls.out).active
        cls.rows = {cls.sheet.cell(r, 2).value: r for r in range(2, cls.sheet.max_row + 1)}

    @classmethod
    def tearDownClass(cls):
        cls.folder.temp.cleanup()

    def link(self, codigo, letter):
        return link_cell(self.sheet["%s%d" % (letter, self.rows[codigo])])

    def assert_link(self, codigo, letter, shown, file_name):
        self.assertEqual(self.link(codigo, letter), (shown, self.folder.url(file_name)), (codigo, letter))
        target = unquote(self.link(codigo, letter)[1])
        self.assertEqual(target, "file://" + os.path.join(self.folder.path, file_name))

    def test_document_rule(self):
        for codigo, file_name in [("443-LX", "443-LX.pdf"), ("778-LXI", "778-LXI.pdf"),
                                  ("641-LXI", "641-LXI.docx"), ("640-LXI", "640-LXI.doc"),
                                  ("641-LX", "641-LX.doc"), ("1234-LXI", "1234-LXI.doc"),
                                  ("ABC-LXI", "ABC-LXI.doc"), ("447-LX", "447-LX.pdf")]:
            self.assert_link(codigo, "F", "Título de " + codigo, file_name)
        # An empty title shows the document's file name, so that the link stays visible.
        self.assert_link("9-LX", "F", "9-LX.doc", "9-LX.doc")

    def test_law_rule(self):
        for letter, shown in [("U", "No aplica"), ("V", "Ley Secundaria"), ("W", "Decreto")]:
            self.assertEqual(self.link("9-LX", letter), (shown, None))
        self.assert_link("9-LX", "X", "Ley General de Partidos", "Ley General de Partidos.pdf")
        self.assertEqual(self.link("9-LX", "Y"), (None, None))  # Null: an empty cell, no link
        self.assert_link("9-LX", "Z", "no aplica", "no aplica.pdf")
        self.assertEqual(self.link("9-LX", "AA"), (None, None))  # empty
        self.assert_link("9-LX", "AB", "Ley #1 100% ¿sí?", "Ley #1 100% ¿sí?.pdf")
        self.assertEqual(self.link("443-LX", "U"), (None, None))

    def test_dated_laws(self):
        self.assert_link("10-LX", "U", CONSTITUCION, CONSTITUCION + " 05-03-2010.pdf")
        self.assert_link("10-LX", "V", CONSTITUCION, CONSTITUCION + " 2010-04-01.pdf")
        self.assert_link("10-LX", "AB", COFIPE, COFIPE + " 2010-04-01.pdf")
        self.assert_link("11-LX", "U", COFIPE, COFIPE + ".pdf")
        self.assert_link("11-LX", "W", COFIPE, COFIPE + " 2010-04-01.pdf")

    def test_folio_288(self):
        self.assert_link("12-LX", "U", "Ley A", "Ley A.pdf")
        self.assert_link("12-LX", "V", "Ley A", PREMIOS + ".pdf")
        self.assert_link("12-LX", "W", "Ley A", "Ley A.pdf")
        self.assertEqual(self.link("12-LX", "X"), (None, None))
        self.assert_link("13-LX", "V", CONSTITUCION, CONSTITUCION + " 2001.pdf")

    def test_link_formulas_hold_data_only_as_text(self):
        cell = self.sheet["F%d" % self.rows["15-LX"]]
        self.assertEqual(link_cell(cell), (FORMULA_LIKE_TITLE, self.folder.url("15-LX.doc")))
        literals = re.findall(r'"((?:[^"]|"")*)"', cell.value)
        self.assertTrue(all(len(literal.replace('""', '"')) <= 255 for literal in literals))
        # No literal holds what a reader would take for an escape.
        self.assertFalse([literal for literal in literals if "_x" in literal])
        cached = openpyxl.load_workbook(self.out, data_only=True).active
        for r in range(2, cached.max_row + 1):  # what the cell shows before any recalculation
            for letter in ["F"] + LAW_LETTERS:
                formula_cell = self.sheet["%s%d" % (letter, r)]
                if link_cell(formula_cell)[1] is not None and formula_cell.data_type == "f":
                    self.assertEqual(as_excel_reads(cached["%s%d" % (letter, r)].value),
                                     link_cell(formula_cell)[0], (letter, r))

    def test_too_long_an_address_keeps_the_text(self):
        self.assertEqual(self.link("14-LX", "V"), ("á" * 400, None))
        self.assertIn("1 celda muestra su texto sin vínculo", self.result.stderr)
        self.assertIn("2 079", self.result.stderr)


class LinkLimit(unittest.TestCase):
    def test_formula_links_have_no_limit_and_the_sheet_stays_complete_past_it(self):
        # Titles link through formulas. Each law's address is longer than a formula takes (45
        # accented letters, six characters each once encoded), so the laws get links of their
        # own: 8 a record, 65,600 in all, past the 65,530 a sheet holds.
        records = 8200
        law = "Ley %d " + "á" * 45
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "db.mdb")
            make_db(db, [dict({"folio": "%05d" % k, "codigo": "%d-LIX" % k, "titulo_iniciativa": "T%d" % k},
                              **{field: law % k for field in LAW_FIELDS}) for k in range(1, records + 1)])
            out = os.path.join(folder, "o.xlsx")
            result = run_cli(CLI, db, out)
            self.assertTrue(result.stdout.startswith("%d registros" % records))
            self.assertEqual(result.stderr.splitlines(), [
                "Una hoja admite como máximo 65 530 vínculos: %d celdas muestran su texto sin vínculo a su "
                "documento. Acote la búsqueda para obtener todos los vínculos." % (records * 8 - 65530)])
            with zipfile.ZipFile(out) as archive:
                xml = archive.read("xl/worksheets/sheet1.xml").decode()
            self.assertEqual(len(re.findall(r"<hyperlink ", xml)), 65530)
            self.assertEqual(len(re.findall(r"<f>HYPERLINK\(", xml)), records)
            sheet = openpyxl.load_workbook(out, read_only=True).active
            for k, row in enumerate(sheet.iter_rows(min_row=2), start=1):
                self.assertEqual(link_cell(row[5]), ("T%d" % k, "file://" + quote(os.path.join(
                    os.path.dirname(CLI), "%d-LIX.doc" % k), safe="/")))
                self.assertEqual([cell.value for cell in row[20:28]], [law % k] * 8)
            self.assertEqual(k, records)


class LibreOfficeRender(unittest.TestCase):
    def setUp(self):
        if not (shutil.which("soffice") and shutil.which("pdftotext")):
            skip_unless_in_ci(self, "Faltan LibreOffice o pdftotext")

    def test_titles_and_laws_wrap_over_lines(self):
        title = " ".join("palabra%d" % k for k in range(40))
        law = "Ley General de Instituciones y Procedimientos Electorales"
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "db.mdb")
            make_db(db, [{"folio": "1", "codigo": "1-LX", "titulo_iniciativa": title,
                          "ley_secundaria_modificar1": law}])
            run_cli(CLI, db, os.path.join(folder, "o.xlsx"))
            subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + folder + "/perfil",
                            "--convert-to", "pdf", "--outdir", folder, os.path.join(folder, "o.xlsx")],
                           capture_output=True, timeout=120, check=True)
            text = subprocess.run(["pdftotext", "-layout", os.path.join(folder, "o.pdf"), "-"],
                                  capture_output=True, text=True, check=True).stdout
            boxes = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", os.path.join(folder, "o.pdf"), "-"],
                                   capture_output=True, text=True, check=True).stdout
        # The first page is filled across with columns rather than holding the table in a corner.
        page_width = float(re.search(r'<page width="([\d.]+)"', boxes).group(1))
        rightmost = max(float(x) for x in re.findall(r'<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)"', boxes))
        self.assertGreater(rightmost, 0.8 * page_width)
        title_lines = [line for line in text.splitlines() if "palabra" in line]
        self.assertGreater(len(title_lines), 2)
        # The whole title prints, its words in order over its lines.
        self.assertEqual(" ".join(w for w in " ".join(title_lines).split() if w.startswith("palabra")), title)
        self.assertNotIn(law, text)  # cut over two lines in its 25-character column
        self.assertIn("Ley General de", text)


if __name__ == "__main__":
    unittest.main()


class DocumentsBesideTheDatabase(unittest.TestCase):
    def test_a_document_beside_the_database_is_linked_before_the_programs(self):
        folder = ProgramFolder()
        self.addCleanup(folder.temp.cleanup)
        db = folder.file("db.mdb")
        make_db(db, [{"folio": "1", "codigo": "1-LX", "titulo_iniciativa": "Uno",
                      "normatividad_modificar": "Ley A"},
                     {"folio": "2", "codigo": "2-LX", "titulo_iniciativa": "Dos"}])
        for name in ("1-LX.doc", "Ley A.pdf"):
            open(folder.file(name), "w").close()
        out = folder.file("out.xlsx")
        run_cli(folder.cli, db, out)
        sheet = openpyxl.load_workbook(out).active
        beside = lambda name: "file://" + quote(folder.file(name), safe="/")
        self.assertEqual(link_cell(sheet["F2"]), ("Uno", beside("1-LX.doc")))
        self.assertEqual(link_cell(sheet["U2"]), ("Ley A", beside("Ley A.pdf")))
        self.assertEqual(link_cell(sheet["F3"]), ("Dos", folder.url("2-LX.doc")))
