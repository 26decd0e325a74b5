"""The Debian package, read with dpkg-deb without installing it: its control fields and files."""
import glob
import gzip
import os
import shutil
import subprocess
import tempfile
import unittest

PACKAGE_DIR = os.environ.get("PROPUESTARIO_PACKAGE_DIR", os.path.join(os.path.dirname(__file__), "../../build/package"))
VERSION = os.environ.get("PROPUESTARIO_VERSION", "1.0")
PACKAGES = glob.glob(os.path.join(PACKAGE_DIR, "propuestario_%s_*.deb" % VERSION))
LIB = "./usr/lib/propuestario/"
METAINFO = "./usr/share/metainfo/mx.propuestario.propuestario.metainfo.xml"


@unittest.skipUnless(shutil.which("dpkg-deb") and len(PACKAGES) == 1, "package not built")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = PACKAGES[0]
        listing = subprocess.run(["dpkg-deb", "--contents", cls.deb], capture_output=True, text=True, check=True)
        # "mode owner size date time path[ -> target]"
        cls.files = {}
        for line in listing.stdout.splitlines():
            path = line.split(None, 5)[5]
            name, _, target = path.partition(" -> ")
            cls.files[name] = (line[0], target)
        cls.temp = tempfile.TemporaryDirectory()
        subprocess.run(["dpkg-deb", "--extract", cls.deb, cls.temp.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_fields(self):
        architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        self.assertEqual((self.field("Package"), self.field("Version"), self.field("Architecture")),
                         ("propuestario", VERSION, architecture))
        self.assertTrue(self.deb.endswith("propuestario_%s_%s.deb" % (VERSION, architecture)))
        depends = [entry.split()[0] for entry in self.field("Depends").split(", ")]
        for library in ("libqt6widgets6", "libsqlite3-0", "libxlsxwriter4", "libmdb3", "libc6"):
            self.assertIn(library, depends)  # read from the binaries
        self.assertIn("libreoffice-calc", self.field("Recommends"))
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description").startswith("Búsqueda de iniciativas"))

    def test_program_data_and_desktop_files(self):
        for name in ("propuestario", "propuestario-cli"):
            self.assertEqual(self.files[LIB + name][0], "-")
            self.assertEqual(self.files["./usr/bin/" + name], ("l", "../lib/propuestario/" + name))
        for name in ("Propuestario.mdb", "Base_iniciativas_electorales_LVII_LX_VFE.xls", "Glosario de términos.pdf",
                     "Tipología de Variables.pdf"):
            self.assertIn(LIB + name, self.files)
        for name in ("./usr/share/applications/propuestario.desktop",
                     "./usr/share/icons/hicolor/scalable/apps/propuestario.svg", METAINFO,
                     "./usr/share/doc/propuestario/README.md",
                     "./usr/share/bash-completion/completions/propuestario-cli"):
            self.assertIn(name, self.files)
        self.assertEqual([name for name in self.files if not name.startswith("./usr/") and name != "./"], [])
        with open(os.path.join(self.temp.name, "usr/share/applications/propuestario.desktop")) as desktop:
            entry = desktop.read()
        self.assertIn("Exec=/usr/bin/propuestario %f\n", entry)  # «Abrir con» hands it the file
        self.assertIn("application/x-msaccess;", entry)

    def test_the_packaged_companion_searches_its_own_database(self):
        cli = os.path.join(self.temp.name, "usr/lib/propuestario/propuestario-cli")
        result = subprocess.run([cli, "contar", "--registros"], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertGreater(int(result.stdout), 0)

    @unittest.skipUnless(shutil.which("lintian"), "lintian missing")
    def test_lintian_finds_no_error_or_warning(self):
        result = subprocess.run(["lintian", "--pedantic", "--display-info", self.deb], capture_output=True, text=True,
                                timeout=600)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [], result.stdout + result.stderr)
        # Pedantic notes the package also avoids: hardening, compiler notes, documents out of place.
        for tag in ("hardening-no-fortify-functions", "hardening-no-bindnow", "hardening-no-pie",
                    "binary-has-unneeded-section", "package-contains-documentation-outside-usr-share-doc",
                    "no-manual-page"):
            self.assertNotIn(tag, result.stdout)

    def test_manual_pages_documents_and_changelog(self):
        for program in ("propuestario", "propuestario-cli"):
            with gzip.open(os.path.join(self.temp.name, "usr/share/man/man1/%s.1.gz" % program), "rt") as page:
                text = page.read()
            self.assertIn(".SH NOMBRE\n%s \\- busca iniciativas" % program, text)
            self.assertIn(".SH DESCRIPCIÓN", text)
            self.assertIn('"Órdenes de usuario"', text)
            self.assertIn("\\-\\-help", text)
            self.assertNotRegex(text, r"\b(Usage|Options|Print this help|User Commands)\b|/work|build/|\?\?|Ã")
        for name in ("Glosario de términos.pdf", "Tipología de Variables.pdf"):
            self.assertEqual(self.files[LIB + name], ("l", "../../share/doc/propuestario/" + name))
            self.assertEqual(self.files["./usr/share/doc/propuestario/" + name][0], "-")
        for name in ("changelog.gz", "copyright"):
            self.assertIn("./usr/share/doc/propuestario/" + name, self.files)

    @unittest.skipUnless(shutil.which("appstreamcli"), "appstreamcli missing")
    def test_metainfo_is_valid(self):
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic",
                                 os.path.join(self.temp.name, METAINFO)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # A software centre shows more than a name: the project's address and the window, whose
        # picture the build draws and the package carries.
        with open(os.path.join(self.temp.name, METAINFO), encoding="utf-8") as metainfo:
            text = metainfo.read()
        self.assertIn('<url type="homepage">', text)
        self.assertIn("captura-busqueda.png</image>", text)
        self.assertIn("./usr/share/propuestario/captura-busqueda.png", self.files)


if __name__ == "__main__":
    unittest.main()
