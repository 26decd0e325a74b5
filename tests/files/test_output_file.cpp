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

// Another user who can change the folder swaps the hidden file for a link to another of the
// user's files, or moves it away, while it is written: the write goes to the file that was
// created all the same, nothing takes the target's name, and the other file is untouched.
TEST(OutputFile, AHiddenFileSwappedWhileWrittenReplacesNothing) {
  struct Case {
    const char* what;
    OutputFile::Existing existing;
    bool linkInItsPlace;
  };
  const Case cases[] = {
      {"link, replacing", OutputFile::Existing::Replace, true},
      {"link, new name", OutputFile::Existing::Refuse, true},
      {"moved away", OutputFile::Existing::Replace, false},
  };
  for (const Case& c : cases) {
    TempFolder folder, home;
    const std::string precious = home.file("precioso.txt");
    writeFile(precious, "precioso");
    const std::string target = folder.file("libro.xlsx");
    if (c.existing == OutputFile::Existing::Replace) writeFile(target, "anterior");
    OutputFile output(target, c.existing, "");
    std::filesystem::rename(output.temporaryPath(), folder.file("apartado"));
    if (c.linkInItsPlace) std::filesystem::create_symlink(precious, output.temporaryPath());
    writeFile(output.writingPath(), "nuevo");
    try {
      output.commit();
      ADD_FAILURE() << c.what;
    } catch (const OutputFileError& error) {
      EXPECT_NE(std::string(error.what()).find("fue sustituido por otro"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(readFile(precious), "precioso") << c.what;
    EXPECT_EQ(readFile(folder.file("apartado")), "nuevo") << c.what;
    if (c.existing == OutputFile::Existing::Replace)
      EXPECT_EQ(readFile(target), "anterior") << c.what;
    else
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target))) << c.what;
  }
}

// Writers that open their file by name again work in a private folder outside the target's
// when others can change the target's folder; the content reaches the target through the hidden
// file, and the private folder goes. In a folder of the user's alone they write the hidden file.
TEST(OutputFile, PrivateWorkIsCopiedAndRemoved) {
  for (const mode_t mode : {0777, 0700}) {
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), mode), 0);
    const std::string target = folder.file("copia.sqlite");
    std::string privateFolder;
    {
      OutputFile output(target, OutputFile::Existing::Refuse, "");
      const std::string work = output.privateWorkPath();
      privateFolder = std::filesystem::path(work).parent_path();
      if (mode == 0700) {
        EXPECT_EQ(work, output.temporaryPath());
      } else {
        EXPECT_NE(privateFolder, folder.path());
        struct stat st {};
        ASSERT_EQ(::lstat(privateFolder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
      }
      writeFile(work, "contenido preparado");
      output.commit();
    }
    EXPECT_EQ(readFile(target), "contenido preparado") << mode;
    if (mode != 0700) EXPECT_FALSE(std::filesystem::exists(privateFolder));
    EXPECT_EQ(entries(folder.path()), 1u) << mode;
  }
}

// Hidden files of an ended program go; those of a program still writing, recent ones, other
// names, links and other users' files stay.
TEST(OutputFile, AbandonedHiddenFilesAreRemoved) {
  TempFolder folder;
  const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
  OutputFile writing(folder.file("escribiendose.xlsx"), OutputFile::Existing::Replace, "");
  std::filesystem::last_write_time(writing.temporaryPath(), dayAgo);
  struct Case {
    std::string name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {".libro.xlsx.aB3dE6", true, true},  {".libro.xlsx.aB3dE6x", true, false},
      {".libro.xlsx.aB3d-6", true, false}, {".libro.csv.aB3dE6", true, false},
      {"libro.xlsx.aB3dE6", true, false},  {".reciente.xlsx.aB3dE6", false, false},
  };
  for (const Case& c : cases) {
    writeFile(folder.file(c.name), "a medias");
    if (c.old) std::filesystem::last_write_time(folder.file(c.name), dayAgo);
  }
  std::filesystem::create_symlink(folder.file(".libro.xlsx.aB3dE6"),
                                  folder.file(".vinculo.xlsx.aB3dE6"));
  const bool root = ::geteuid() == 0;
  if (root) {
    writeFile(folder.file(".ajeno.xlsx.aB3dE6"), "de otro");
    std::filesystem::last_write_time(folder.file(".ajeno.xlsx.aB3dE6"), dayAgo);
    ASSERT_EQ(::chown(folder.file(".ajeno.xlsx.aB3dE6").c_str(), 65534, 65534), 0);
  }
  files::removeAbandonedHiddenFiles(folder.path(), "", ".xlsx", std::chrono::hours(24));
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(folder.file(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::exists(writing.temporaryPath()));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file(".vinculo.xlsx.aB3dE6")));
  if (root) {
    EXPECT_TRUE(std::filesystem::exists(folder.file(".ajeno.xlsx.aB3dE6")));
  }
}
