#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/output_file.h"
#include "support/temp_database.h"

using files::OutputFile;
using files::OutputFileError;
using testing_support::TempFolder;

namespace {

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path) << content;
}

std::string readFile(const std::string& path) {
  std::ostringstream content;
  content << std::ifstream(path).rdbuf();
  return content.str();
}

std::size_t entries(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST(OutputFile, AnAbandonedWriteLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string target = folder.file("libro.xlsx");
  writeFile(target, "anterior");
  {
    OutputFile output(target, OutputFile::Existing::Replace, "");
    EXPECT_EQ(std::filesystem::path(output.temporaryPath()).parent_path(), folder.path());
    writeFile(output.temporaryPath(), "a medias");
  }
  EXPECT_EQ(readFile(target), "anterior");
  EXPECT_EQ(entries(folder.path()), 1u);
}

// The written file has the permissions of any new file, not those of a private scratch file.
TEST(OutputFile, TheWrittenFileIsReadableAsANewFileIs) {
  TempFolder folder;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::string target = folder.file("libro.xlsx");
  OutputFile output(target, OutputFile::Existing::Refuse, "");
  output.commit();
  struct stat written {};
  ASSERT_EQ(::stat(target.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 0777, 0666 & ~mask);
}

TEST(OutputFile, CommitReplacesOrRefusesAsAsked) {
  TempFolder folder;
  const std::string target = folder.file("salida");
  writeFile(target, "anterior");
  {
    OutputFile output(target, OutputFile::Existing::Replace, "");
    writeFile(output.temporaryPath(), "nuevo");
    output.commit();
  }
  EXPECT_EQ(readFile(target), "nuevo");

  // A file that appears under the name while the content is written is kept too.
  const std::string fresh = folder.file("nueva.sqlite");
  OutputFile output(fresh, OutputFile::Existing::Refuse, "");
  writeFile(output.temporaryPath(), "copia");
  writeFile(fresh, "de otro");
  EXPECT_THROW(output.commit(), OutputFileError);
  EXPECT_EQ(readFile(fresh), "de otro");
}

TEST(OutputFile, RefusesTargetsThatAreNotFilesOrAreTheDatabase) {
  TempFolder folder;
  const std::string database = folder.file("base.mdb");
  writeFile(database, "datos");
  std::filesystem::create_directory(folder.file("carpeta"));
  std::filesystem::create_symlink(database, folder.file("vinculo.xlsx"));
  std::filesystem::create_hard_link(database, folder.file("otro_nombre.xlsx"));
  ASSERT_EQ(::mkfifo(folder.file("tuberia").c_str(), 0600), 0);
  struct Case {
    std::string target;
    std::string says;
  };
  const Case cases[] = {
      {folder.file("carpeta"), "es una carpeta"},
      {folder.file("vinculo.xlsx"), "es un vínculo simbólico"},
      {folder.file("tuberia"), "es una tubería"},
      {"/dev/null", "es un dispositivo"},
      {database, "es la base de datos"},
      {folder.path() + "/./base.mdb", "es la base de datos"},
      {folder.file("otro_nombre.xlsx"), "es la base de datos"},
      {folder.file("no/libro.xlsx"), "la carpeta «" + folder.file("no") + "» no existe"},
  };
  for (const auto& c : cases) {
    try {
      OutputFile output(c.target, OutputFile::Existing::Replace, database);
      ADD_FAILURE() << c.target;
    } catch (const OutputFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(readFile(database), "datos");
  EXPECT_EQ(entries(folder.path()), 5u);  // nothing left behind
}
