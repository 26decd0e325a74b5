#include <gtest/gtest.h>

#include "workbook/file_url.h"

TEST(FileUrl, EncodesEverythingButUnreservedCharactersAndSlashes) {
  EXPECT_EQ(workbook::fileUrl("/opt/a-b_c.d~e/F9.pdf"), "file:///opt/a-b_c.d~e/F9.pdf");
  EXPECT_EQ(workbook::fileUrl("/Mis documentos/Código Ñ.pdf"),
            "file:///Mis%20documentos/C%C3%B3digo%20%C3%91.pdf");
  EXPECT_EQ(workbook::fileUrl("/a#b%c?d&e+f;g=h'i\\j"),
            "file:///a%23b%25c%3Fd%26e%2Bf%3Bg%3Dh%27i%5Cj");
}
