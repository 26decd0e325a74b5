"""The workbook's summary and search sheets, read back with openpyxl and checked against counts
made here straight from the database; the recorded command line run again; the printed pages."""
import collections
import datetime
import os
import re
import shlex
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

import openpyxl

from test_cli import CLI, COLUMNS, SAMPLE, cli, link_cell, make_db, skip_unless_in_ci

PARTIES = ["partido_%d" % i for i in range(1, 6)]
KEYWORD_FIELDS = ["contenido_tematico", "tema_general", "tema_especifico", "titulo_iniciativa"]


def sample_records():
    db = sqlite3.connect(SAMPLE)
    db.row_factory = sqlite3.Row
    rows = [dict(row) for row in db.execute("SELECT %s FROM iniciativas" % ", ".join(COLUMNS))]
    db.close()
    return rows


def presented(record):
    try:
        return datetime.date(int(record["anio_presento"]), int(record["mes_presento"]), int(record["dia_presento"]))
    except (TypeError, ValueError):
        return None


# Searches and the same selection made here in Python.
SEARCHES = [
    ("toda la base", [], lambda r: True),
    ("un partido", ["--partido", "PRI"], lambda r: any(r[p] == "PRI" for p in PARTIES)),
    ("una palabra", ["--palabra", "voto"], lambda r: any("voto" in (r[f] or "").lower() for f in KEYWORD_FIELDS)),
    ("un intervalo", ["--desde", "1/01/2005", "--hasta", "31/12/2006"],
     lambda r: presented(r) is not None and datetime.date(2005, 1, 1) <= presented(r) <= datetime.date(2006, 12, 31)),
]


def clean(value):
    value = "" if value is None else str(value).strip()
    return value if value else "(sin dato)"


def expected_counts(records):
    """Initiatives (distinct codes) in each row of each table, counted once however many records."""
    sets = collections.defaultdict(set)
    for r in records:
        code = (r["codigo"] or "").strip()
        sets[("total", "iniciativas")].add(code)
        sets[("legislatura", clean(r["legislatura"]))].add(code)
        sets[("legislatura_estado", clean(r["legislatura"]), clean(r["status"]))].add(code)
        sets[("tema_general", clean(r["tema_general"]))].add(code)
        sets[("anio", clean(r["anio_presento"]))].add(code)
        for p in PARTIES:
            party = (r[p] or "").strip()
            if party and party != "No aplica":
                sets[("partido", party)].add(code)
    counts = {key: len(codes) for key, codes in sets.items()}
    counts[("total", "registros")] = len(records)
    return counts


def table_below(sheet, title):
    """The table under the bold title `title`: its heading row and its rows, as values."""
    rows = list(sheet.iter_rows(values_only=True))
    top = next(i for i, row in enumerate(rows) if row[0] == title)
    heading = [v for v in rows[top + 1] if v is not None]
    body = []
    for row in rows[top + 2:]:
        if row[0] is None:
            break
        body.append(row[:len(heading)])
    return heading, body


def workbook_counts(book):
    sheet = book["Resumen"]
    rows = {row[0]: row[1] for row in sheet.iter_rows(min_row=1, max_row=5, values_only=True)}
    counts = {("total", "iniciativas"): rows["Iniciativas"], ("total", "registros"): rows["Registros"]}
    heading, body = table_below(sheet, "Iniciativas por legislatura y estado")
    statuses = heading[1:-1]
    for row in body:
        counts[("legislatura", row[0])] = row[-1]
        for status, count in zip(statuses, row[1:-1]):
            if count:
                counts[("legislatura_estado", row[0], status)] = count
    for title, table in [("Iniciativas por partido o grupo parlamentario", "partido"),
                         ("Iniciativas por tema general", "tema_general"),
                         ("Iniciativas por año de presentación", "anio")]:
        for value, count in table_below(sheet, title)[1]:
            counts[(table, str(value))] = count
    return counts


def csv_counts(text):
    counts = {}
    lines = text.splitlines()
    assert lines[0] == "tabla,valor,estado,iniciativas", lines[0]
    import csv
    for row in csv.reader(line for line in lines[1:] if line):
        key = (row[0], row[1], row[2]) if row[0] == "legislatura_estado" else (row[0], row[1])
        if int(row[3]) or row[0] != "legislatura_estado":
            counts[key] = int(row[3])
    return counts


def cell_reference(formula):
    """Sheet, first and last (row, column) of a reference such as Resumen!$B$8:$B$12."""
    sheet, cells = formula.split("!")
    corners = [openpyxl.utils.cell.coordinate_from_string(c.replace("$", "")) for c in cells.split(":")]
    return sheet.strip("'"), [(row, openpyxl.utils.cell.column_index_from_string(col)) for col, row in corners]


class SummaryMatchesTheDatabase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.records = sample_records()

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_searches(self):
        for name, args, chosen in SEARCHES:
            with self.subTest(name):
                records = [r for r in self.records if chosen(r)]
                self.assertTrue(records)
                expected = expected_counts(records)
                out = os.path.join(self.temp.name, name + ".xlsx")
                result = cli("buscar", *args, "--salida", out)
                self.assertEqual(result.returncode, 0, result.stderr)
                book = openpyxl.load_workbook(out)
                self.assertEqual(book.sheetnames, ["Iniciativas", "Resumen", "Búsqueda"])
                self.assertEqual(workbook_counts(book), expected)
                self.check_charts(book["Resumen"])
                summary = cli("buscar", *args, "--resumen", "--formato", "csv")
                self.assertEqual(summary.returncode, 0, summary.stderr)
                self.assertEqual(csv_counts(summary.stdout), expected)
                self.check_search_sheet(book, out, args, len(records))

    def check_charts(self, sheet):
        charts = sheet._charts
        self.assertEqual(len(charts), 4)
        titles = ["".join(run.t for p in chart.title.tx.rich.p for run in (p.r or [])) for chart in charts]
        self.assertEqual(titles, ["Iniciativas por legislatura y estado", "Iniciativas por partido o grupo parlamentario",
                                  "Iniciativas por tema general", "Iniciativas por año de presentación"])
        self.assertEqual([chart.tagname for chart in charts], ["barChart"] * 4)
        self.assertEqual([(chart.type, chart.grouping) for chart in charts],
                         [("col", "stacked"), ("bar", "clustered"), ("bar", "clustered"), ("col", "clustered")])
        for chart in charts:
            for series in chart.series:
                references = [series.tx.strRef.f, series.val.numRef.f,
                              (series.cat.strRef or series.cat.numRef).f]
                for reference in references:
                    name, corners = cell_reference(reference)
                    self.assertEqual(name, "Resumen")
                    (first_row, first_col), (last_row, last_col) = corners[0], corners[-1]
                    for row in range(first_row, last_row + 1):
                        for col in range(first_col, last_col + 1):
                            self.assertIsNotNone(sheet.cell(row, col).value, reference)
                # Values are counts, categories the table's own first column.
                name, corners = cell_reference(series.val.numRef.f)
                self.assertTrue(all(isinstance(sheet.cell(r, corners[0][1]).value, int)
                                    for r in range(corners[0][0], corners[-1][0] + 1)))

    def check_search_sheet(self, book, out, args, records):
        lines = {row[0]: row[1] for row in book["Búsqueda"].iter_rows(values_only=True) if row[0]}
        self.assertEqual(lines["Base de datos"], "Propuestario.mdb")
        self.assertEqual(lines["Tamaño de la base de datos"], "{:,} bytes".format(os.path.getsize(SAMPLE)).replace(",", " "))
        self.assertEqual(lines["Registros"], records)
        self.assertRegex(lines["Fecha y hora de la búsqueda"], r"^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d$")
        given = dict(zip(args[::2], args[1::2]))
        self.assertEqual(lines["Partido o grupo parlamentario"], given.get("--partido", "Todos los partidos"))
        self.assertEqual(lines["Palabra(s) clave"], given.get("--palabra", "(vacío)"))
        self.assertEqual(lines["Fecha inicial"], given.get("--desde", "(vacío)"))
        self.assertEqual(lines["Legislatura"], "Todas las legislaturas")
        self.assertEqual(book.properties.title, "Búsqueda de iniciativas de reforma electoral federal")
        self.assertEqual(book.properties.description, lines["Línea de órdenes que escribe este libro"])
        for value in given.values():
            self.assertIn(value, book.properties.subject)
        if not given:
            self.assertEqual(book.properties.subject, "Todas las iniciativas")

    def test_recorded_command_line_writes_the_same_results(self):
        """The command in «Búsqueda», run by a shell, writes a results sheet equal cell by cell; names
        with blanks, quotes and accents survive the quoting."""
        folder = os.path.join(self.temp.name, "carpeta con 'comillas' y ñ")
        os.mkdir(folder)
        db = os.path.join(folder, "base $HOME.mdb")
        shutil.copy(SAMPLE, db)
        first = os.path.join(folder, "primero.xlsx")
        cli("buscar", "--base", db, "--legislatura", "LX", "--palabra", "voto", "--salida", first)
        book = openpyxl.load_workbook(first)
        command = {row[0]: row[1] for row in book["Búsqueda"].iter_rows(values_only=True) if row[0]}[
            "Línea de órdenes que escribe este libro"]
        self.assertTrue(command.startswith("propuestario-cli buscar "), command)
        words = shlex.split(command)
        self.assertEqual(words[words.index("--salida") + 1], first)
        self.assertEqual(words[words.index("--base") + 1], db)
        os.remove(first)
        path = os.path.dirname(CLI) + os.pathsep + os.environ.get("PATH", "")
        result = subprocess.run(["sh", "-c", command], capture_output=True, text=True, timeout=60,
                                cwd=self.temp.name, env=dict(os.environ, PATH=path))
        self.assertEqual(result.returncode, 0, result.stderr)
        second = openpyxl.load_workbook(first)
        cells = lambda b: [[c.value for c in row] for row in b["Iniciativas"].iter_rows()]
        self.assertGreater(len(cells(book)), 1)
        self.assertEqual(cells(second), cells(book))

    def test_empty_range(self):
        out = os.path.join(self.temp.name, "vacio.xlsx")
        result = cli("buscar", "--desde", "1/01/1990", "--hasta", "31/12/1990", "--salida", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(out))
        summary = cli("buscar", "--desde", "1/01/1990", "--hasta", "31/12/1990", "--resumen", "--formato", "csv")
        self.assertEqual(csv_counts(summary.stdout), {("total", "iniciativas"): 0, ("total", "registros"): 0})
        text = cli("buscar", "--desde", "1/01/1990", "--hasta", "31/12/1990", "--resumen")
        self.assertTrue(text.stdout.startswith("Iniciativas\t0\nRegistros\t0\n"), text.stdout)

    def test_resumen_usage(self):
        for args in (["--resumen", "--salida", "x.xlsx"], ["--resumen", "--formato", "json"], []):
            with self.subTest(args):
                result = cli("buscar", *args)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.strip())


STATUSES = ["Aprobada en cámara de origen", "Desechada", "Dictaminada en sentido negativo",
            "Pendiente en comisiones de cámara de origen", "Publicada en el Diario Oficial de la Federación",
            "Retirada por su autor"]
TOPICS = ["Voto de los mexicanos en el extranjero", "Financiamiento y fiscalización", "Reelección"]


def pdf_words(pdf):
    """The words of each page of a PDF, as (text, xMin, yMin, xMax, yMax) in points."""
    xml = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return [[(text, float(x0), float(y0), float(x1), float(y1)) for x0, y0, x1, y1, text in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', page)]
            for page in xml.split("<page ")[1:]]


def right_edge(words, sheet, columns):
    """Where the table of `columns` columns from A on ends on a printed «Resumen» page: column B ends
    at the right edge of the count beside «Registros», and the counts' columns are all as wide."""
    label = next(w for w in words if w[0] == "Registros")
    left = min(w[1] for w in words if w[0] == "Resumen")
    column_b_ends = max(w[3] for w in words if abs(w[4] - label[4]) < 1)
    pixels = {letter: sheet.column_dimensions[letter].width * 7 + 5 for letter in "AB"}
    count_width = (column_b_ends - left) * pixels["B"] / (pixels["A"] + pixels["B"])
    return column_b_ends + (columns - 2) * count_width


class PrintedSheet(unittest.TestCase):
    """Page setup of the results sheet, and the pages LibreOffice and Gnumeric print."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        rows = [{"folio": str(k), "codigo": "%d-LX" % k, "legislatura": "LX", "status": STATUSES[k % 6],
                 "titulo_iniciativa": "Título %d" % k, "partido_1": "PRI" if k % 2 else "PAN",
                 "tema_general": TOPICS[k % 3], "anio_presento": str(2000 + k % 4),
                 "normatividad_modificar": "Ley %d" % k, "ley_secundaria_modificar1": "",
                 "observaciones": "Nota%d" % k}
                for k in range(1, 61)]
        cls.db = os.path.join(cls.temp.name, "db.mdb")
        make_db(cls.db, rows)
        cls.out = os.path.join(cls.temp.name, "libro.xlsx")
        result = cli("buscar", "--base", cls.db, "--salida", cls.out)
        assert result.returncode == 0, result.stderr
        cls.book = openpyxl.load_workbook(cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_page_setup(self):
        sheet = self.book["Iniciativas"]
        self.assertEqual(sheet.page_setup.orientation, "landscape")
        self.assertEqual(sheet.page_setup.paperSize, 1)
        # A zoom at which the text prints 7 points high or more; fitting the page would override it.
        self.assertGreaterEqual(int(sheet.page_setup.scale) / 100 * sheet["B2"].font.sz, 7)
        self.assertFalse(sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage)
        # The heading row, folio and code on every page; a band of rows across, then the next.
        self.assertEqual((sheet.print_title_rows, sheet.print_title_cols), ("$1:$1", "$A:$B"))
        self.assertEqual(sheet.page_setup.pageOrder, "overThenDown")
        self.assertIn("&P", sheet.oddFooter.center.text)
        # An empty law value: an empty cell, no link to a nameless file.
        self.assertEqual(link_cell(sheet["V2"]), (None, None))
        self.assertEqual(link_cell(sheet["U2"])[0], "Ley 1")

    def convert(self, command, pdf):
        subprocess.run(command, capture_output=True, timeout=180, check=True, cwd=self.temp.name)
        return os.path.join(self.temp.name, pdf)

    def assert_rows_apart(self, words, title, right_edge, program):
        """Every row of the table under `title`, its heading's wrapped lines included, prints
        within its own band, below the row above: no line drawn over a neighbour nor cut away."""
        region = [w for w in words if w[3] <= right_edge + 2]
        on_page = collections.Counter(w[0] for w in region)
        heading, body = table_below(self.book["Resumen"], title)
        rows = [[title]] + [heading] + body
        row_words = [{word for value in row if value is not None for word in str(value).split()} for row in rows]
        in_rows = collections.Counter(word for words_of_row in row_words for word in words_of_row)
        bands = []
        for words_of_row in row_words:
            unique = [word for word in words_of_row if in_rows[word] == 1]
            for word in unique:
                self.assertTrue(on_page[word], "%s: «%s» de «%s» no se imprime" % (program, word, title))
            boxes = [w for w in region if w[0] in unique and on_page[w[0]] == 1]
            if boxes:
                bands.append((min(w[2] for w in boxes), max(w[4] for w in boxes), [w[0] for w in boxes]))
        self.assertGreaterEqual(len(bands), 3, title)
        for upper, lower in zip(bands, bands[1:]):
            self.assertLessEqual(upper[1], lower[0] + 0.5, "%s: %s sobre %s" % (program, upper[2], lower[2]))

    def assert_summary_rows_apart(self, page, program):
        sheet = self.book["Resumen"]
        for title in ("Iniciativas por legislatura y estado", "Iniciativas por tema general"):
            columns = len(table_below(sheet, title)[0])
            self.assert_rows_apart(page, title, right_edge(page, sheet, columns), program)

    def test_libreoffice_prints_readable_pages_and_charts(self):
        if not (shutil.which("soffice") and shutil.which("pdfinfo") and shutil.which("pdftotext")):
            skip_unless_in_ci(self, "Faltan LibreOffice o las utilidades de PDF")
        pdf = self.convert(["soffice", "--headless", "-env:UserInstallation=file://" + self.temp.name + "/perfil",
                            "--convert-to", "pdf", self.out], "libro.pdf")
        info = subprocess.run(["pdfinfo", "-f", "1", "-l", "99", pdf], capture_output=True, text=True,
                              check=True).stdout
        sizes = re.findall(r"Page +\d+ size: +([\d.]+) x ([\d.]+)", info)
        self.assertTrue(sizes)
        for width, height in sizes:  # Letter, landscape: 792 x 612 points
            self.assertEqual((round(float(width)), round(float(height))), (792, 612))
        pages = pdf_words(pdf)
        results = [page for page in pages if any(w[0] == "FOLIO" for w in page)]
        codes = [[w for w in page if re.fullmatch(r"\d+-LX", w[0])] for page in results]
        # Every page holds the heading row and the folio and code of its records; a band of records
        # goes across every column, so the second page shows the first page's records.
        self.assertGreater(len(results), 2)
        for page, page_codes in zip(results, codes):
            self.assertIn("CÓDIGO", [w[0] for w in page])
            self.assertTrue(page_codes)
        self.assertEqual([w[0] for w in codes[1]], [w[0] for w in codes[0]])
        # Every column prints: each record's last column, on a page with the record's code.
        notes = {(w[0][len("Nota"):], page_index) for page_index, page in enumerate(results)
                 for w in page if w[0].startswith("Nota")}
        printed = {(w[0].split("-")[0], page_index) for page_index, page_codes in enumerate(codes)
                   for w in page_codes}
        self.assertEqual(len(notes), 60)
        self.assertLessEqual(notes, printed)
        # The printed scale, measured: two records' rows lie a row's height times the zoom apart.
        sheet = self.book["Iniciativas"]
        first, second = codes[0][0], codes[0][1]
        self.assertEqual((first[0], second[0]), (sheet["B2"].value, sheet["B3"].value))
        zoom = (second[2] - first[2]) / sheet.row_dimensions[2].height
        self.assertAlmostEqual(zoom * 100, int(sheet.page_setup.scale), delta=1)
        self.assertGreaterEqual(zoom * sheet["B2"].font.sz, 7 - 0.05)
        summary = [page for page in pages if any(w[0] == "Resumen" for w in page)]
        self.assertEqual(len(summary), 1)
        self.assert_summary_rows_apart(summary[0], "LibreOffice")
        # The charts are drawn: their titles are text in the PDF, beside the tables' own.
        text = " ".join(w[0] for w in summary[0])
        self.assertGreaterEqual(text.count("Iniciativas por legislatura y estado"), 2)

    def test_gnumeric_prints_the_summary_rows_whole(self):
        if not (shutil.which("ssconvert") and shutil.which("pdftotext")):
            skip_unless_in_ci(self, "Faltan Gnumeric (ssconvert) o pdftotext")
        pdf = self.convert(["ssconvert", "-O", "sheet=Resumen", self.out, "resumen.pdf"], "resumen.pdf")
        self.assert_summary_rows_apart(pdf_words(pdf)[0], "Gnumeric")


if __name__ == "__main__":
    unittest.main()
