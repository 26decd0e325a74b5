"""The documents that the main menu opens lie beside the program after the build."""
import os
import unittest
import zipfile

import openpyxl

BIN = os.environ["PROPUESTARIO_BIN"]


class SampleDocumentsTest(unittest.TestCase):
    def test_pdf_documents_are_pdf_files_with_their_title(self):
        for name, title in (("Glosario de términos.pdf", "Glosario de términos"),
                            ("Tipología de Variables.pdf", "Tipología de Variables")):
            with self.subTest(name=name):
                with open(os.path.join(BIN, name), "rb") as pdf:
                    data = pdf.read()
                self.assertTrue(data.startswith(b"%PDF-"))
                self.assertIn(b"%%EOF", data[-64:])
                # The title is stored as UTF-16 in the document's information.
                self.assertIn(title.encode("utf-16-be"), data)

    def test_spreadsheet_edition_holds_every_record_of_the_sample(self):
        path = os.path.join(BIN, "Base_iniciativas_electorales_LVII_LX_VFE.xls")
        self.assertTrue(zipfile.is_zipfile(path))
        with open(path, "rb") as stream:  # openpyxl refuses the .xls name, not the content
            sheet = openpyxl.load_workbook(stream, read_only=True).active
            rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual(len(rows), 1 + 2278)
        self.assertEqual(len(rows[0]), 29)


if __name__ == "__main__":
    unittest.main()
