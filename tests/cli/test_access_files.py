"""Access files that hold the initiatives table, as users have them: every format, their own column
types, damage and links of a split database, all through propuestario-cli."""
import collections
import glob
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

import openpyxl

from test_cli import link_cell, skip_unless_in_ci

BIN = os.environ.get("PROPUESTARIO_BIN", os.path.join(os.path.dirname(__file__), "../../build/bin"))
CLI = os.path.join(BIN, "propuestario-cli")
SAMPLE = os.path.join(BIN, "Propuestario.mdb")
ACCESS = os.path.join(os.environ.get("PROPUESTARIO_TESTDATA",
                                     os.path.join(os.path.dirname(__file__), "../../../shared/testdata")), "access")
FILES = {"iniciativas_V2000.mdb": "text", "iniciativas_V2010.accdb": "text", "iniciativas_V2000_typed.mdb": "number"}
PAGE = 4096


class AccessCase(unittest.TestCase):
    def setUp(self):
        if not all(os.path.exists(os.path.join(ACCESS, f)) for f in FILES):
            skip_unless_in_ci(self, "No están los archivos de Access de prueba en " + ACCESS)
        if not os.path.exists(SAMPLE):
            self.skipTest("sample database not built")
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        # A cache folder of the test's own: every first reading is a real one.
        self.env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "cache"))

    def cli(self, *args):
        return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120, env=self.env)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def workbook_rows(self, base):
        book = os.path.join(self.folder, "libro_%d.xlsx" % len(os.listdir(self.folder)))
        result = self.cli("buscar", "--base", base, "--salida", book)
        self.assertEqual(result.returncode, 0, result.stderr)
        sheet = openpyxl.load_workbook(book).active
        return [tuple(link_cell(c) for c in row) for row in sheet.iter_rows(min_row=2)]


def original(name):
    with open(os.path.join(ACCESS, name), "rb") as source:
        return bytearray(source.read())


class EveryFormat(AccessCase):
    def test_lists_and_workbook_equal_the_samples_in_the_files_own_order(self):
        sample_lists = self.cli("listas", "--base", SAMPLE).stdout
        sample_rows = collections.Counter(self.workbook_rows(SAMPLE))
        for name, folio_kind in FILES.items():
            path = os.path.join(ACCESS, name)
            for reading in ("first", "cached copy"):
                lists = self.cli("listas", "--base", path)
                self.assertEqual((lists.returncode, lists.stdout), (0, sample_lists), (name, reading, lists.stderr))
            rows = self.workbook_rows(path)
            self.assertEqual(collections.Counter(rows), sample_rows, name)
            # Access orders a text column as text (10 before 2) and a number column as a number.
            folios = [row[0][0] for row in rows]
            self.assertEqual(folios, sorted(folios, key=int if folio_kind == "number" else str), name)

    def test_lists_of_a_fresh_cached_copy_are_cached_at_its_first_reading(self):
        # The cached copy is seconds old after the first opening; it is the program's own file, so
        # its lists are cached at once and the second opening reads no table.
        path = os.path.join(ACCESS, "iniciativas_V2000.mdb")
        first = self.cli("listas", "--base", path)
        entries = glob.glob(os.path.join(self.env["XDG_CACHE_HOME"], "*", "listas-*.txt"))
        self.assertEqual(len(entries), 1, first.stderr)
        self.assertEqual(self.cli("listas", "--base", path).stdout, first.stdout)

    def test_lists_read_from_the_file_equal_the_lists_of_its_copy(self):
        # Compressed texts hold one byte per character: each edit keeps the row's length. A party
        # spelt in small letters tells which spelling the lists keep; a code that is not plain
        # ASCII has its legislature computed by the query's own expression.
        edits = {"spelling": (b"\xff\xfePVEM", b"\xff\xfepvem"), "code": (b"\xff\xfe13-LVII", b"\xff\xfe13-LVI\xcd")}
        for what, (old, new) in edits.items():
            data = original("iniciativas_V2000.mdb")
            self.assertIn(old, data)
            path = self.write(what + ".mdb", data.replace(old, new, 1))
            shutil.rmtree(self.env["XDG_CACHE_HOME"], ignore_errors=True)
            read = self.cli("listas", "--base", path)
            # Only the code needs the engine, and so the copy, to be read.
            copies = glob.glob(os.path.join(self.env["XDG_CACHE_HOME"], "*", "copia-*"))
            self.assertEqual(len(copies), 1 if what == "code" else 0, what)
            copy = os.path.join(self.folder, what + ".sqlite")
            self.assertEqual(self.cli("convertir", "--base", path, "--salida", copy).returncode, 0, what)
            self.assertEqual((read.returncode, read.stdout), (0, self.cli("listas", "--base", copy).stdout), what)
        self.assertIn("\nLVIÍ\n", read.stdout)

    def test_counts_read_the_rows_in_place_and_write_no_copy(self):
        # A code with a leading blank (its row's length kept) becomes, trimmed, another initiative's
        # code: the count from the rows merges the two as the copy's count does.
        data = original("iniciativas_V2000.mdb")
        self.assertIn(b"\xff\xfe13-LVII", data)
        blank = self.write("blanco.mdb", data.replace(b"\xff\xfe13-LVII", b"\xff\xfe 3-LVII", 1))
        # Criteria over every kind of column the searches compare: lists, free texts, numbers
        # joined into dates, and several at once.
        searches = [[], ["--partido=PRI"], ["--legislatura=LX"], ["--palabra=reelección"], ["--nombre=Jiménez"],
                    ["--desde=1/01/2004", "--hasta=31/12/2006"], ["--tema-general=Candidaturas"],
                    ["--partido=PRD", "--legislatura=LX", "--palabra=candidat"]]
        for path in [os.path.join(ACCESS, f) for f in FILES] + [blank]:
            copy = os.path.join(self.folder, os.path.basename(path) + ".sqlite")
            self.assertEqual(self.cli("convertir", "--base", path, "--salida", copy).returncode, 0, path)
            shutil.rmtree(self.env["XDG_CACHE_HOME"], ignore_errors=True)
            for search in searches:
                counted = self.cli("contar", "--base", path, *search)
                self.assertEqual((counted.returncode, counted.stdout, counted.stderr),
                                 (0, self.cli("contar", "--base", copy, *search).stdout, ""), (path, search))
            # Each entry's number beside the lists, weighed in one walk over the rows, and the
            # specific topics of a general one.
            for criteria in (searches[-1], ["--tema-general=Candidaturas"]):
                listed = self.cli("listas", "--base", path, *criteria)
                self.assertEqual((listed.returncode, listed.stdout, listed.stderr),
                                 (0, self.cli("listas", "--base", copy, *criteria).stdout, ""), (path, criteria))
            self.assertEqual(glob.glob(os.path.join(self.env["XDG_CACHE_HOME"], "*", "copia-*")), [], path)
        self.assertNotEqual(counted.stdout, "0 iniciativas (0 registros)\n")
        self.assertNotEqual(self.cli("contar", "--base", blank).stdout,
                            self.cli("contar", "--base", os.path.join(ACCESS, "iniciativas_V2000.mdb")).stdout)

    def test_convertir_keeps_the_declared_types(self):
        out = os.path.join(self.folder, "tipada.sqlite")
        result = self.cli("convertir", "--base", os.path.join(ACCESS, "iniciativas_V2000_typed.mdb"), "--salida", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        db = sqlite3.connect(out)
        types = {row[1]: row[2] for row in db.execute("PRAGMA table_info(iniciativas)")}
        self.assertEqual([types[c] for c in ("folio", "dia_presento", "codigo")], ["INTEGER", "INTEGER", "TEXT"])
        self.assertEqual(db.execute("SELECT typeof(folio), count(*) FROM iniciativas GROUP BY 1").fetchall(),
                         [("integer", 2278)])
        db.close()

    def test_text_outside_the_basic_plane_arrives_intact(self):
        data = original("iniciativas_V2000.mdb")
        # A compressed "PVEM" rewritten, at the same length, as U+1F600 and "A" in plain UTF-16.
        at = data.find(b"\xff\xfePVEM\xff\xfe")
        self.assertGreater(at, 0)
        data[at:at + 6] = "\U0001F600A".encode("utf-16-le")
        out = os.path.join(self.folder, "emoji.sqlite")
        result = self.cli("convertir", "--base", self.write("emoji.mdb", data), "--salida", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        db = sqlite3.connect(out)
        columns = [row[1] for row in db.execute("PRAGMA table_info(iniciativas)")]
        found = db.execute("SELECT count(*) FROM iniciativas WHERE " +
                           " OR ".join("instr(%s, ?)" % c for c in columns), ["\U0001F600A"] * len(columns))
        self.assertEqual(found.fetchone()[0], 1)
        db.close()


class DamageAndLinks(AccessCase):
    def test_damage_is_told_never_loaded_as_complete(self):
        data = original("iniciativas_V2000.mdb")
        pages = len(data) // PAGE
        damaged = bytearray(data)
        data_pages = [p for p in range(pages) if damaged[p * PAGE] == 1]
        for p in data_pages[3:60:14]:  # four data pages of the table, their rows overwritten
            damaged[p * PAGE + 2000:p * PAGE + 2400] = b"\xa5" * 400
        cases = {"mitad.mdb": data[:pages // 2 * PAGE], "noventa.mdb": data[:pages * 9 // 10 * PAGE],
                 "paginas.mdb": damaged}
        for name, content in cases.items():
            path = self.write(name, content)
            book = os.path.join(self.folder, name + ".xlsx")
            for command in (["listas", "--base", path], ["buscar", "--base", path, "--salida", book]):
                result = self.cli(*command)
                self.assertEqual(result.returncode, 1, (name, command))
                match = re.search("La tabla «iniciativas» de la base de datos «%s» está dañada: "
                                  "se leyeron (\\d+) de (\\d+) registros\\." % re.escape(path), result.stderr)
                self.assertIsNotNone(match, (name, result.stderr))
                self.assertLess(int(match.group(1)), 2278, name)
                self.assertFalse(os.path.exists(book))

    def test_a_linked_table_is_followed_to_its_file_or_told(self):
        front_end = os.path.join(self.folder, "Propuestario.mdb")
        shutil.copy(os.path.join(ACCESS, "frontend_only_link.mdb"), front_end)
        alone = self.cli("listas", "--base", front_end)
        self.assertEqual(alone.returncode, 1)
        self.assertEqual(alone.stderr.strip(),
                         "propuestario-cli: La tabla «iniciativas» de «%s» es un vínculo a «C:\\Datos\\Propuestario_datos.mdb», "
                         "que no se encuentra. Copie ese archivo junto al programa." % front_end)
        # The linked file copied beside it, its name in other letter case as Windows allows.
        shutil.copy(os.path.join(ACCESS, "iniciativas_V2000_typed.mdb"), os.path.join(self.folder, "propuestario_DATOS.mdb"))
        linked = self.cli("listas", "--base", front_end)
        self.assertEqual(linked.returncode, 0, linked.stderr)
        self.assertEqual(linked.stdout, self.cli("listas", "--base", SAMPLE).stdout)


if __name__ == "__main__":
    unittest.main()
