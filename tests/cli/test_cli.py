"""propuestario-cli end to end: SQL text, lists, and workbooks read back with openpyxl."""
import hashlib
import os
import re
import resource
import signal
import sqlite3
import stat
import subprocess
import tempfile
import time
import unittest

import openpyxl

BIN = os.environ.get("PROPUESTARIO_BIN", os.path.join(os.path.dirname(__file__), "../../build/bin"))
CLI = os.path.join(BIN, "propuestario-cli")
SAMPLE = os.path.join(BIN, "Propuestario.mdb")
ORDER = " ORDER BY folio, tema_general, tema_especifico"
COLUMNS = ["folio", "codigo", "legislatura", "tema_general", "tema_especifico", "titulo_iniciativa",
           "presentada_por", "nombre_presento", "legislatura_estatal", "partido_1", "partido_2",
           "partido_3", "partido_4", "partido_5", "dia_presento", "mes_presento", "anio_presento",
           "status", "comision_asignada", "contenido_tematico", "normatividad_modificar"] + \
          ["ley_secundaria_modificar%d" % i for i in range(1, 8)] + ["observaciones", "fecha1", "fecha2"]
CAPTIONS = ["FOLIO", "CÓDIGO", "LEGISLATURA", "TEMA GENERAL", "TEMA ESPECÍFICO", "TÍTULO DE LA INICIATIVA",
            "TIPO DE ACTOR FACULTADO QUE LA PRESENTÓ", "NOMBRE DE QUIEN LA PRESENTÓ",
            "LEGISLATURA LOCAL QUE LA PRESENTÓ"] + ["PARTIDO O GRUPO PARLAMENTARIO %d" % i for i in range(1, 6)] + \
           ["DÍA DE PRESENTACIÓN", "MES DE PRESENTACIÓN", "AÑO DE PRESENTACIÓN", "ESTADO ACTUAL DE LA INICIATIVA",
            "COMISIONES EN LAS QUE SE ENCUENTRA (EN SU CASO)", "SÍNTESIS",
            "TIPO DE NORMATIVIDAD QUE PROPONE CREAR / MODIFICAR"] + \
           ["LEY SECUNDARIA QUE PROPONE MODIFICAR %d" % i for i in range(1, 8)] + ["OBSERVACIONES"]



def skip_unless_in_ci(test, reason):
    """Skips a test whose data or tools are missing on this machine; under CI they must be there."""
    if os.environ.get("CI") == "true":
        test.fail(reason + " (CI=true: deben estar)")
    test.skipTest(reason)

def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


def make_db(path, records):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE iniciativas (%s)" % ", ".join(c + " TEXT COLLATE NOCASE" for c in COLUMNS))
    for record in records:
        names = list(record)
        db.execute("INSERT INTO iniciativas (%s) VALUES (%s)" % (", ".join(names), ", ".join("?" * len(names))),
                   [record[n] for n in names])
    db.commit()
    db.close()


def as_read(value):
    """The cell value openpyxl should find for a database value written as typed."""
    if value is None or value == "":
        return None
    return value


def string_expression(formula, at):
    """The text that the string expression starting at formula[at] yields (literals with doubled
    quotes and CHAR(n), joined with &), and where the expression ends."""
    text = ""
    while True:
        piece = re.compile(r'"((?:[^"]|"")*)"|CHAR\((\d+)\)').match(formula, at)
        if not piece:
            raise AssertionError("not a string expression at %d: %r" % (at, formula))
        text += piece.group(1).replace('""', '"') if piece.group(1) is not None else chr(int(piece.group(2)))
        at = piece.end()
        if formula[at:at + 1] != "&":
            return text, at
        at += 1


def as_spreadsheets_read(cell):
    """A text cell as spreadsheet programs read it: openpyxl leaves the "_xHHHH_" escapes of a
    text stored in the sheet itself undecoded."""
    if not isinstance(cell, str):
        return cell
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), cell)


def is_formula(cell):
    return isinstance(cell.value, str) and cell.value.startswith("=HYPERLINK(")


def link_cell(cell):
    """What a cell shows and the address its link leads to (None: no link), for a link written as a
    HYPERLINK formula or as a link of the cell's own."""
    value = cell.value
    if is_formula(cell):
        address, at = string_expression(value, len("=HYPERLINK("))
        if value[at] != ",":
            raise AssertionError(value)
        text, at = string_expression(value, at + 1)
        if value[at:] != ")":
            raise AssertionError(value)
        return text, address
    return as_spreadsheets_read(value), cell.hyperlink.target if cell.hyperlink else None


class SqlText(unittest.TestCase):
    def test_examples(self):
        cases = [
            ([], "SELECT * FROM iniciativas " + ORDER),
            (["--legislatura", "LX", "--tema-general=Tema A"],
             "SELECT * FROM iniciativas  WHERE codigo like '%LX' AND tema_general = 'Tema A'" + ORDER),
            (["--tema-especifico="], "SELECT * FROM iniciativas  WHERE tema_especifico = ''" + ORDER),
            (["--desde", "1/01/2009", "--hasta=31/12/2010"],
             "SELECT * FROM iniciativas WHERE (cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)BETWEEN "
             "cdate('1 / 01 / 2009' ) AND cdate('31 / 12 / 2010' ))" + ORDER),
        ]
        for args, expected in cases:
            result = cli("sql", *args)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, expected + "\n")

    def test_refused_dates_and_bad_usage(self):
        cases = [
            (["--desde", "31/02/2010"], "Fecha inválida, verifique por favor"),
            (["--hasta", "31/02/2009"], "Fecha inválida, verifique por favor"),
            (["--desde", " " * 30000 + "1/01/x"], "Fecha inválida, verifique por favor"),
            (["--desde", "2/01/2009", "--hasta", "1/01/2009"], "La fecha inicial es posterior a la fecha final."),
            (["--base", ""], "--base: la ruta de la base de datos está vacía"),
        ]
        for args, message in cases:
            result = cli("sql", *args)
            self.assertEqual(result.returncode, 2, args[:2])
            self.assertIn(message, result.stderr)
        self.assertEqual(cli("convertir", "--base", "", "--salida", "x.sqlite").returncode, 2)
        self.assertEqual(cli("sql", "--no-existe", "x").returncode, 2)
        self.assertEqual(cli().returncode, 2)


@unittest.skipUnless(os.path.exists(SAMPLE), "sample database not built")
class SampleDatabase(unittest.TestCase):
    def test_full_export_reads_back_as_stored(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "todas.xlsx")
            result = cli("buscar", "--salida", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("2278 "))
            sheet = openpyxl.load_workbook(out).active
            self.assertEqual([c.value for c in sheet[1]], CAPTIONS)
            self.assertEqual(sheet.max_row, 2279)

            db = sqlite3.connect(SAMPLE)
            rows = db.execute("SELECT %s FROM iniciativas ORDER BY folio, tema_general COLLATE NOCASE, "
                              "tema_especifico COLLATE NOCASE" % ", ".join(COLUMNS)).fetchall()
            written = [[link_cell(cell)[0] for cell in cells] for cells in sheet.iter_rows(min_row=2)]
            self.assertEqual(len(written), len(rows))
            for cells, row in zip(written, rows):
                self.assertEqual(cells[0], str(row[0]))  # folio as text
                self.assertEqual(cells[1], row[1].strip())
                self.assertEqual(cells[5], row[5][:750] if row[5] else None)
                for index in (14, 15, 16):  # day, month, year become numbers
                    self.assertEqual(cells[index], row[index])
                self.assertEqual(cells[28], as_read(row[28]))
                for index in range(20, 28):  # an empty law is an empty cell
                    self.assertEqual(cells[index], (row[index] or "").strip() or None)
            self.assertTrue(all(link_cell(cell)[1] for cell in sheet["F"][1:]))
            long_titles = [title for title in (row[5] for row in written) if title and len(title) == 750]
            self.assertEqual(len(long_titles), 1)

    def test_lists(self):
        result = cli("listas")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        # Each list under the caption the search window shows, in the same order as ever.
        captions = [("[Legislatura]", "Todas las legislaturas"),
                    ("[Tema general]", "Todos los temas generales"),
                    ("[Nombre del partido político que presentó la iniciativa]", "Todos los partidos"),
                    ("[Tipo de instancia u órgano que presentó la iniciativa]", "Todas las instancias u órganos"),
                    ("[Legislación que se propone modificar]", "Todas las legislaciones")]
        for caption, sentinel in captions:
            self.assertEqual(lines[lines.index(caption) + 1], sentinel)
        self.assertEqual([line for line in lines if line.startswith("[")], [c for c, _ in captions])
        for numeral in ("LVII", "LVIII", "LIX", "LX", "LXI"):
            self.assertIn(numeral, lines)
        self.assertNotIn("No aplica", lines)
        # A general topic adds its specific topics, and every entry gets its number.
        specific = cli("listas", "--tema-general", "Candidaturas").stdout.splitlines()
        at = specific.index("[Tema específico]")
        self.assertRegex(specific[at + 1], r"^Todos los temas específicos \(\d+\)$")
        self.assertTrue(any(re.fullmatch(r"Candidaturas independientes \(\d+\)", line) for line in specific))

    def test_searches_narrow_the_result(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "lx.xlsx")
            result = cli("buscar", "--legislatura", "LX", "--salida", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            sheet = openpyxl.load_workbook(out).active
            codes = {c.value for c in sheet["B"][1:]}
            self.assertTrue(all(code.endswith("-LX") for code in codes))
            self.assertIn("443-LX", codes)

            nothing = os.path.join(folder, "nada.xlsx")
            result = cli("buscar", "--palabra", "zzzz-no-existe", "--salida", nothing)
            self.assertEqual(result.returncode, 0)
            self.assertIn("No se encontrarón registros con los criterios seleccionados", result.stdout)
            self.assertFalse(os.path.exists(nothing))

            dated = os.path.join(folder, "fechas.xlsx")
            result = cli("buscar", "--desde", "1/01/2010", "--hasta", "31/01/2010", "--salida", dated)
            self.assertEqual(result.returncode, 0, result.stderr)
            sheet = openpyxl.load_workbook(dated).active
            for row in sheet.iter_rows(min_row=2, values_only=True):
                self.assertEqual((row[16], row[15]), (2010, 1))

            single = os.path.join(folder, "una.xlsx")
            result = cli("buscar", "--amplia", "--palabra", "TEPJF", "--salida", single)
            self.assertEqual(result.stdout, "1 registro escrito en %s\n" % single)

            upper = cli("buscar", "--palabra", "ELECCIÓN", "--salida", os.path.join(folder, "u.xlsx"))
            lower = cli("buscar", "--palabra", "elección", "--salida", os.path.join(folder, "l.xlsx"))
            self.assertEqual(upper.stdout.split()[0], lower.stdout.split()[0])


class OwnDatabases(unittest.TestCase):
    def test_read_rules_and_formula_leads(self):
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "db.mdb")
            make_db(db, [
                {"folio": "007", "codigo": "  443-LX  ", "titulo_iniciativa": "á" * 800,
                 "nombre_presento": "=HYPERLINK(\"http://x\")", "status": "+1-2", "observaciones": "12",
                 "contenido_tematico": "'comilla", "normatividad_modificar": "  Decreto  "},
            ])
            out = os.path.join(folder, "o.xlsx")
            result = cli("buscar", "--base", db, "--salida", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            sheet = openpyxl.load_workbook(out).active
            row = [c for c in sheet[2]]
            self.assertEqual(row[0].value, "007")
            self.assertEqual(row[1].value, "443-LX")
            self.assertEqual(link_cell(row[5])[0], "á" * 750)
            self.assertEqual(row[7].value, "=HYPERLINK(\"http://x\")")
            self.assertEqual(row[7].data_type, "s")
            self.assertEqual(row[17].value, "+1-2")
            self.assertEqual(row[28].value, 12)
            self.assertEqual(row[19].value, "'comilla")
            self.assertEqual(row[20].value, "Decreto")
            self.assertIsNone(row[2].value)  # Null reads as empty

    def test_errors_name_the_cause(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "no.mdb")
            result = cli("buscar", "--base", missing, "--salida", os.path.join(folder, "x.xlsx"))
            self.assertEqual(result.returncode, 1)
            self.assertIn(missing, result.stderr)
            other = os.path.join(folder, "otra.mdb")
            sqlite3.connect(other).execute("CREATE TABLE clientes (a)").connection.close()
            for args in (["listas"], ["buscar", "--salida", os.path.join(folder, "y.xlsx")]):
                result = cli(*args, "--base", other)
                self.assertEqual(result.returncode, 1)
                self.assertIn("no contiene la tabla «iniciativas»", result.stderr)

            make_db(os.path.join(folder, "ok.mdb"), [{"folio": "1"}])
            target = os.path.join(folder, "no-folder", "z.xlsx")
            result = cli("buscar", "--base", os.path.join(folder, "ok.mdb"), "--salida", target)
            self.assertEqual(result.returncode, 1)
            self.assertIn(target, result.stderr)


ACCESS = os.path.join(os.environ.get("PROPUESTARIO_TESTDATA", os.path.join(os.path.dirname(__file__), "../../../shared/testdata")), "access")


class AccessFiles(unittest.TestCase):
    """Real Access files without the initiatives table."""

    def setUp(self):
        if not os.path.isdir(ACCESS):
            skip_unless_in_ci(self, "No están los archivos de Access de prueba en " + ACCESS)

    def test_lists_and_search_name_the_missing_table(self):
        for name in ("nwind.mdb", "DateTestDatabase.mdb"):
            path = os.path.join(ACCESS, name)
            expected = "propuestario-cli: La base de datos «%s» no contiene la tabla «iniciativas»." % path
            listas = cli("listas", "--base", path)
            self.assertEqual(listas.returncode, 1)
            self.assertEqual(listas.stderr.strip(), expected)
            with tempfile.TemporaryDirectory() as folder:
                book = os.path.join(folder, "libro.xlsx")
                buscar = cli("buscar", "--base", path, "--salida", book)
                self.assertEqual(buscar.returncode, 1)
                self.assertIn(expected, buscar.stderr)
                self.assertFalse(os.path.exists(book))
                convertir = cli("convertir", "--base", path, "--salida", os.path.join(folder, "x.sqlite"))
                self.assertEqual(convertir.returncode, 1)
                self.assertEqual(convertir.stderr.strip(), expected)
                self.assertEqual(os.listdir(folder), [])


    def test_a_damaged_file_gives_one_spanish_line(self):
        with open(os.path.join(ACCESS, "DateTestDatabase.mdb"), "rb") as source:
            data = bytearray(source.read())
        data[2 * 4096:3 * 4096] = b"\xff" * 4096  # the page that lists the tables
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "Propuestario.mdb")
            with open(path, "wb") as damaged:
                damaged.write(data)
            result = cli("listas", "--base", path)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, "")
            self.assertRegex(result.stderr, "^propuestario-cli: La base de datos «%s» está dañada: [^\n]+\\.\n$" % re.escape(path))


class Convert(unittest.TestCase):
    def test_writes_the_table_with_its_declarations_and_never_overwrites(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "iniciativas.sqlite")
            result = cli("convertir", "--base", SAMPLE, "--salida", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            source = sqlite3.connect("file:%s?mode=ro" % SAMPLE, uri=True)
            copy = sqlite3.connect(out)
            rows = source.execute("SELECT * FROM iniciativas ORDER BY rowid").fetchall()
            self.assertEqual(copy.execute("SELECT * FROM iniciativas ORDER BY rowid").fetchall(), rows)
            self.assertEqual(result.stdout.strip(), "%d registros escritos en %s" % (len(rows), out))
            self.assertEqual([r[0] for r in copy.execute("SELECT name FROM sqlite_master")], ["iniciativas"])
            declared = copy.execute("SELECT sql FROM sqlite_master").fetchone()[0]
            self.assertEqual(declared, source.execute(
                "SELECT sql FROM sqlite_master WHERE name = 'iniciativas'").fetchone()[0])
            copy.close()
            source.close()

            before = os.path.getmtime(out), os.path.getsize(out)
            again = cli("convertir", "--base", SAMPLE, "--salida", out)
            self.assertEqual(again.returncode, 1)
            self.assertEqual(again.stderr.strip(), "propuestario-cli: El archivo «%s» ya existe; no se sobrescribe." % out)
            self.assertEqual((os.path.getmtime(out), os.path.getsize(out)), before)

            nowhere = os.path.join(folder, "no", "x.sqlite")
            missing_folder = cli("convertir", "--base", SAMPLE, "--salida", nowhere)
            self.assertEqual(missing_folder.returncode, 1)
            self.assertEqual(missing_folder.stderr.strip(),
                             "propuestario-cli: No se pudo crear el archivo «%s»: la carpeta «%s» no existe."
                             % (nowhere, os.path.dirname(nowhere)))

    def test_bad_usage_exits_2(self):
        self.assertEqual(cli("convertir", "--base", SAMPLE).returncode, 2)
        self.assertEqual(cli("convertir", "--salida").returncode, 2)


def digest(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


# Texts a database may hold that a workbook file cannot, as raw bytes.
HOSTILE = [b"elecci\xf3n", "a\ufffeb\uffffc".encode(), b"nul\x00cortado", b"\xed\xa0\x80 suelto",
           b"caf\xc3", b"_x000D_ y _x0041_", "ñandú\tcon\nsaltos".encode()]


def shown(raw):
    """What a cell shows for a stored text: U+FFFD for what the file cannot hold, NUL dropped."""
    text = raw.decode("utf-8", "replace").replace("\0", "")
    return text.replace("\ufffe", "\ufffd").replace("\uffff", "\ufffd")


class WholeAndSafe(unittest.TestCase):
    """Workbooks are well-formed and whole, and writing one never harms another file."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name
        self.db = os.path.join(self.folder, "base.mdb")
        make_db(self.db, [{"folio": "1"}])
        self.db_digest = digest(self.db)

    def tearDown(self):
        self.assertEqual(digest(self.db), self.db_digest)
        self.temp.cleanup()

    def buscar(self, out, **options):
        return subprocess.run([CLI, "buscar", "--base", self.db, "--salida", out], capture_output=True,
                              text=True, timeout=60, **options)

    def test_hostile_texts_read_back_as_stored_or_replaced(self):
        db = sqlite3.connect(self.db)
        db.execute("DELETE FROM iniciativas")
        for k in range(len(HOSTILE)):  # each column gets every kind of text in some record
            values = [HOSTILE[(k + c) % len(HOSTILE)] for c in range(len(COLUMNS) - 2)]
            db.execute("INSERT INTO iniciativas (%s) VALUES (%s)" % (", ".join(COLUMNS[:-2]), ", ".join(
                ["CAST(? AS TEXT)"] * len(values))), values)
        db.commit()
        rows = db.execute("SELECT %s FROM iniciativas ORDER BY folio" % ", ".join(
            "CAST(%s AS BLOB)" % c for c in COLUMNS[:-2])).fetchall()
        db.close()
        self.db_digest = digest(self.db)
        out = os.path.join(self.folder, "hostil.xlsx")
        result = subprocess.run([CLI, "buscar", "--base", self.db, "--salida", out], capture_output=True,
                                timeout=60)
        stderr = result.stderr.decode()
        self.assertEqual(result.returncode, 0, stderr)
        sheet = openpyxl.load_workbook(out).active
        written = [[link_cell(cell)[0] for cell in cells] for cells in sheet.iter_rows(min_row=2)]
        self.assertEqual(len(written), len(rows))
        changed = 0
        for cells, row in zip(written, rows):
            for cell, raw in zip(cells, row):
                self.assertEqual(cell, shown(raw))
                changed += shown(raw) != raw.decode("utf-8", "surrogateescape")
        self.assertEqual(stderr.splitlines(), [
            "%d %s caracteres no válidos (texto mal codificado o caracteres que un libro no "
            "admite): se muestran como «\ufffd» o se omitieron." % (changed, "celda tenía" if changed == 1 else "celdas tenían")])

    def test_links_never_leave_the_program_folder(self):
        self.db = os.path.join(self.folder, "vinculos.mdb")
        make_db(self.db, [{"folio": "2", "codigo": "../../../../etc/passwd#", "titulo_iniciativa": "Título",
                           "normatividad_modificar": "..\\..\\Ley", "ley_secundaria_modificar1": "Ley/../x",
                           "ley_secundaria_modificar2": "L" * 2100, "partido_1": "PRI\r\nPAN\nPT"}])
        self.db_digest = digest(self.db)
        out = os.path.join(self.folder, "vinculos.xlsx")
        result = self.buscar(out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.splitlines(), [  # the library's English warnings never show
            "1 celda muestra su texto sin vínculo, porque la hoja no admitió la dirección de su documento "
            "(un vínculo admite como máximo 2 079 caracteres).",
            "3 celdas muestran su texto sin vínculo, porque el nombre de su documento señalaba fuera de la "
            "carpeta del programa."])
        row = openpyxl.load_workbook(out).active[2]
        self.assertEqual([link_cell(c) for c in (row[5], row[20], row[21])],
                         [("Título", None), ("..\\..\\Ley", None), ("Ley/../x", None)])
        self.assertIn("PRI↵PAN↵PT", cli("listas", "--base", self.db).stdout.splitlines())

    def test_targets_that_are_not_a_workbook_are_left_alone(self):
        os.mkdir(os.path.join(self.folder, "carpeta"))
        other = os.path.join(self.folder, "otro.txt")
        with open(other, "w") as file:
            file.write("no tocar")
        os.symlink(other, os.path.join(self.folder, "vinculo.xlsx"))
        os.mkfifo(os.path.join(self.folder, "tuberia.xlsx"))
        before = {name: os.lstat(os.path.join(self.folder, name)) for name in os.listdir(self.folder)}
        cases = [
            ("carpeta", "es una carpeta"),
            ("vinculo.xlsx", "es un vínculo simbólico"),
            ("tuberia.xlsx", "es una tubería"),
            ("/dev/null", "es un dispositivo"),
            ("base.mdb", "es la base de datos que se consulta"),
            ("no/libro.xlsx", "la carpeta «%s» no existe" % os.path.join(self.folder, "no")),
        ]
        for name, cause in cases:
            result = self.buscar(os.path.join(self.folder, name))
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(cause, result.stderr)
            self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        convert = cli("convertir", "--base", self.db, "--salida", self.db)
        self.assertIn("es la base de datos que se consulta", convert.stderr)
        after = {name: os.lstat(os.path.join(self.folder, name)) for name in os.listdir(self.folder)}
        self.assertEqual(after, before)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        with open(other) as file:
            self.assertEqual(file.read(), "no tocar")

    def test_an_existing_workbook_is_replaced_whole_or_kept(self):
        out = os.path.join(self.folder, "libro.xlsx")
        with open(out, "w") as file:
            file.write("anterior")
        self.assertEqual(self.buscar(out).returncode, 0)
        self.assertEqual(openpyxl.load_workbook(out).active["A2"].value, "1")
        kept = digest(out)

        def small_files_only():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))

        result = self.buscar(out, preexec_fn=small_files_only)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, "^propuestario-cli: No se pudo escribir el libro «%s»: el archivo supera el tamaño "
                                        "máximo que se permite escribir\\.\n$" % re.escape(out))
        self.assertEqual(digest(out), kept)
        self.assertEqual(sorted(os.listdir(self.folder)), ["base.mdb", "libro.xlsx"])


class HostileDatabases(unittest.TestCase):
    def test_file_names_are_never_uris(self):
        with tempfile.TemporaryDirectory() as folder:
            make_db(os.path.join(folder, "file:x.mdb"), [{"folio": "literal"}])
            make_db(os.path.join(folder, "x.mdb"), [{"folio": "otra"}])
            sqlite3.connect(os.path.join(folder, "out.sqlite")).execute("CREATE TABLE ajena (a)").connection.close()
            with open(os.path.join(folder, "out.sqlite"), "rb") as existing:
                before = hashlib.sha256(existing.read()).hexdigest()
            result = subprocess.run([CLI, "convertir", "--base", "file:x.mdb", "--salida", "file:out.sqlite"],
                                    capture_output=True, text=True, timeout=60, cwd=folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            copy = sqlite3.connect(os.path.join(folder, "file:out.sqlite"))
            self.assertEqual(copy.execute("SELECT folio FROM iniciativas").fetchall(), [("literal",)])
            copy.close()
            with open(os.path.join(folder, "out.sqlite"), "rb") as existing:
                self.assertEqual(hashlib.sha256(existing.read()).hexdigest(), before)

    def test_ctrl_c_stops_an_endless_query_and_leaves_nothing(self):
        endless = ("CREATE VIEW iniciativas AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                   "SELECT %s FROM r" % ", ".join("'LX-' || n AS " + c for c in COLUMNS))
        for args, message in ((["listas"], "propuestario-cli: Consulta cancelada."),
                              (["buscar"], "propuestario-cli: Búsqueda cancelada.")):
            with tempfile.TemporaryDirectory() as folder:
                base = os.path.join(folder, "Propuestario.mdb")
                sqlite3.connect(base).execute(endless).connection.close()
                process = subprocess.Popen([CLI, *args, "--base", base, "--salida", os.path.join(folder, "x.xlsx")]
                                           if args == ["buscar"] else [CLI, *args, "--base", base],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                time.sleep(0.5)  # the query is running by now
                process.send_signal(signal.SIGINT)
                _, err = process.communicate(timeout=30)
                self.assertEqual(process.returncode, 130, err)
                self.assertEqual(err.strip(), message)
                self.assertEqual(os.listdir(folder), ["Propuestario.mdb"])


def wait_until(process, folder, holds):
    """Waits (at most 30 s) until `holds` is true of the folder's names, or the process has ended."""
    for _ in range(3000):
        if holds(os.listdir(folder)) or process.poll() is not None:
            return
        time.sleep(0.01)


class TheEndOfEveryCommand(unittest.TestCase):
    def test_lost_output_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "base.mdb")
            make_db(db, [{"folio": "1", "codigo": "1-LX", "partido_1": "PRI"}])
            env = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"))
            losses = [("/dev/full", {"stdout": subprocess.DEVNULL}, "no queda espacio en el disco"),
                      ("cerrada", {"stdout": subprocess.DEVNULL, "preexec_fn": lambda: os.close(1)},
                       "la salida estándar está cerrada")]
            for n, (lost, how, cause) in enumerate(losses):
                commands = [["sql"], ["contar", "--base", db], ["listas", "--base", db], ["cache"],
                            ["buscar", "--base", db, "--salida", os.path.join(folder, "l%d.xlsx" % n)],
                            ["convertir", "--base", db, "--salida", os.path.join(folder, "c%d.sqlite" % n)]]
                for command in commands:
                    with open("/dev/full", "w") as full:
                        if lost == "/dev/full":
                            how = {"stdout": full}
                        result = subprocess.run([CLI, *command], stderr=subprocess.PIPE, text=True, timeout=60,
                                                env=env, **how)
                    self.assertEqual((result.returncode, result.stderr.splitlines()[-1:]),
                                     (1, ["propuestario-cli: No se pudo escribir en la salida estándar: %s." % cause]),
                                     (lost, command))

    def test_sigterm_and_sighup_stop_like_ctrl_c_and_leave_nothing(self):
        endless = ("CREATE VIEW iniciativas AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                   "SELECT %s FROM r" % ", ".join("'LX-' || n AS " + c for c in COLUMNS))
        large = ("CREATE TABLE iniciativas (%s); WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                 "LIMIT 1000000) INSERT INTO iniciativas (folio, codigo) SELECT n, 'LX-' || n FROM r"
                 % ", ".join(COLUMNS))
        cases = [(["listas"], endless, "propuestario-cli: Consulta cancelada.", None),
                 (["buscar", "--salida", "x.xlsx"], endless, "propuestario-cli: Búsqueda cancelada.", None),
                 (["convertir", "--salida", "x.sqlite"], large, "propuestario-cli: Consulta cancelada.",
                  lambda names: any(n.startswith(".x.sqlite.") for n in names))]
        for stop, code in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            for args, sql, message, started in cases:
                with tempfile.TemporaryDirectory() as folder:
                    base = os.path.join(folder, "Propuestario.mdb")
                    sqlite3.connect(base).executescript(sql).connection.close()
                    process = subprocess.Popen([CLI, *args, "--base", base], cwd=folder, stdout=subprocess.PIPE,
                                               stderr=subprocess.PIPE, text=True)
                    if started:
                        wait_until(process, folder, started)
                    else:
                        time.sleep(0.5)  # the query is running by now
                    process.send_signal(stop)
                    _, err = process.communicate(timeout=60)
                    self.assertEqual((process.returncode, err.strip()), (code, message), (stop, args))
                    self.assertEqual(os.listdir(folder), ["Propuestario.mdb"], (stop, args))

    def test_lists_show_control_characters_as_escapes(self):
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "base.mdb")
            make_db(db, [{"folio": "1", "codigo": "1-LX", "partido_1": "X\x1b]0;título\x07\x1b[2J",
                          "tema_general": "Tab\taquí\x7f\u009b\x00fin"}])
            result = cli("listas", "--base", db)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            self.assertIn("X\\x1b]0;título\\x07\\x1b[2J", lines)
            self.assertIn("Tab\taquí\\x7f\\u009b\\x00fin", lines)
            self.assertNotRegex(result.stdout, "[\x00-\x08\x0b-\x1f\x7f-\x9f]")


if __name__ == "__main__":
    unittest.main()
