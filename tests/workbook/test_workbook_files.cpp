#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_database.h"
#include "workbook/workbook.h"

namespace {

// The files this process holds open, by what their descriptors point to.
std::vector<std::string> openFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    files.push_back(std::filesystem::read_symlink(entry.path(), error).string());
  }
  return files;
}

}  // namespace

// A workbook abandoned half-way (a cancelled or failed search) lets go of everything at once:
// its work files, whose rows could fill gigabytes, are not held until the program ends.
TEST(WorkbookFiles, AnAbandonedOrFinishedWorkbookHoldsNoFileOpen) {
  testing_support::TempFolder folder;
  for (const bool finished : {false, true}) {
    const auto before = openFiles();
    {
      workbook::Workbook book(folder.file(finished ? "completo.xlsx" : "abandonado.xlsx"), "");
      for (int row = 0; row < 2000; ++row)
        for (int column = 0; column < 10; ++column)
          book.writeText(row, column, "texto de una celda", workbook::Workbook::kNoStyle);
      if (finished) book.close();
    }
    EXPECT_EQ(openFiles().size(), before.size()) << (finished ? "finished" : "abandoned");
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"completo.xlsx"});
}
