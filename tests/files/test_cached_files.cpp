#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "files/cached_files.h"
#include "files/file_identity.h"
#include "files/private_folder.h"
#include "files/program_folder.h"
#include "support/temp_database.h"

using files::CachedFiles;
using files::CacheSource;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

void write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sets a file's times `seconds` into the past.
void age(const std::string& path, int seconds) {
  const timespec then{::time(nullptr) - seconds, 0};
  const timespec times[2] = {then, then};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A source file that has not changed for an hour, and its cache terms.
CacheSource settledSource(const std::string& path, const std::string& content = "contenido") {
  write(path, content);
  age(path, 3600);
  return *files::cacheSourceOf(path, "v1");
}

// Saves `content` as `name` through a writer, the way a large copy is cached.
void saveWritten(const CachedFiles& cache, const std::string& name, const CacheSource& source,
                 const std::string& content) {
  files::CachedFileWriter writer = cache.begin(name, source);
  write(writer.path(), content);
  ASSERT_TRUE(writer.complete());
}

bool isRoot() { return ::geteuid() == 0; }

class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvironmentVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(CachedFiles, OnlyAFolderOfTheUsersAloneIsUsed) {
  TempFolder folder;
  const std::string cache = folder.file("cache");
  ASSERT_TRUE(CachedFiles::in(cache));
  EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all)
      << "created 0700";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool used;
  };
  const std::vector<Case> cases{
      {"readable by others, written by nobody else: narrowed",
       [](auto& p) { ::mkdir(p.c_str(), 0755); }, true},
      {"writable by the group",
       [](auto& p) {
         ::mkdir(p.c_str(), 0770);
         ::chmod(p.c_str(), 0770);
       },
       false},
      {"writable by all",
       [](auto& p) {
         ::mkdir(p.c_str(), 0777);
         ::chmod(p.c_str(), 0777);
       },
       false},
      {"a link to a folder of the user's", [&](auto& p) { fs::create_directory_symlink(cache, p); },
       false},
      {"a file", [](auto& p) { write(p, ""); }, false},
  };
  for (const Case& c : cases) {
    const std::string path = folder.file(std::string("caso-") + std::to_string(&c - cases.data()));
    c.make(path);
    EXPECT_EQ(CachedFiles::in(path).has_value(), c.used) << c.what;
  }
  EXPECT_EQ(fs::status(folder.file("caso-0")).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(CachedFiles::in("relativa/cache")) << "a relative path";
  if (!isRoot())
    GTEST_SKIP() << "Sin privilegios de administrador no se prueba una carpeta de otro usuario.";
  const std::string foreign = folder.file("ajena");
  ::mkdir(foreign.c_str(), 0700);
  ASSERT_EQ(::chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_FALSE(CachedFiles::in(foreign)) << "another user's folder";
}

TEST(CachedFiles, ACachedFileServesOnlyItsSourceIntactAndTheUsersOwn) {
  TempFolder folder;
  const auto cache = *CachedFiles::in(folder.file("cache"));
  const CacheSource source = settledSource(folder.file("base.mdb"));
  saveWritten(cache, "copia.sqlite", source, "copia de la tabla");
  cache.save("listas.txt", source, "listas");
  const std::string copy = cache.folder() + "/copia.sqlite", lists = cache.folder() + "/listas.txt";
  ASSERT_EQ(cache.find("copia.sqlite", source), copy);
  ASSERT_EQ(cache.read("listas.txt", source, 1000), "listas");

  auto other = source;
  other.identity = "v2";
  EXPECT_FALSE(cache.find("copia.sqlite", other));
  EXPECT_FALSE(cache.read("listas.txt", other, 1000));
  other = source;
  other.state += "x";
  EXPECT_FALSE(cache.find("copia.sqlite", other)) << "another state of the source";
  EXPECT_FALSE(cache.read("listas.txt", other, 1000)) << "another state of the source";
  EXPECT_FALSE(cache.read("listas.txt", source, 3)) << "longer than asked for";

  // Tampered with, at the same size; opened to others; replaced by a link to an intact copy.
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases{
      {"content changed",
       [&] { std::fstream(copy, std::ios::in | std::ios::out | std::ios::binary).write("C", 1); }},
      {"writable by others", [&] { ::chmod(copy.c_str(), 0666); }},
      {"a link",
       [&] {
         fs::rename(copy, folder.file("fuera"));
         fs::create_symlink(folder.file("fuera"), copy);
       }},
      {"cut short", [&] { fs::resize_file(copy, fs::file_size(copy) - 1); }},
      {"its check changed",
       [&] {
         std::string whole = readAll(copy);
         whole[whole.find("v1")] = 'w';
         write(copy, whole);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(copy);
    saveWritten(cache, "copia.sqlite", source, "copia de la tabla");
    c.spoil();
    EXPECT_FALSE(cache.find("copia.sqlite", source)) << c.what;
  }
  std::fstream(lists, std::ios::in | std::ios::out | std::ios::binary | std::ios::ate)
      .seekp(-1, std::ios::end)
      .write("S", 1);
  EXPECT_FALSE(cache.read("listas.txt", source, 1000)) << "list content changed";

  if (!isRoot())
    GTEST_SKIP() << "Sin privilegios de administrador no se prueba un archivo de otro usuario.";
  cache.save("listas.txt", source, "listas");
  saveWritten(cache, "copia.sqlite", source, "copia de la tabla");
  ASSERT_EQ(::chown(lists.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chown(copy.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_FALSE(cache.read("listas.txt", source, 1000)) << "another user's list file";
  EXPECT_FALSE(cache.find("copia.sqlite", source)) << "another user's copy";
}

// A kept file hashed once is sealed in the state it was hashed in, and trusted on that seal
// without being read again; any change behind the program's back (a byte with the times put
// back, a cut, another file put in its place) ends the seal. The cleaning takes a seal away with
// its file, and the listing does not show seals.
TEST(CachedFiles, ASealedFileIsTrustedOnlyInTheStateItWasHashedIn) {
  TempFolder folder;
  const auto cache = *CachedFiles::in(folder.file("cache"));
  const CacheSource source = settledSource(folder.file("base.mdb"));
  const std::string copy = cache.folder() + "/copia.sqlite", seal = copy + ".sello";
  const auto keep = [&] {
    fs::remove(copy);
    saveWritten(cache, "copia.sqlite", source, "copia de la tabla");
    age(copy, 3600);  // settled: a later change would show in its times
    EXPECT_EQ(cache.find("copia.sqlite", source), copy);
    EXPECT_TRUE(fs::exists(seal));
    EXPECT_EQ(cache.find("copia.sqlite", source), copy) << "trusted on its seal";
  };
  const std::vector<std::pair<const char*, std::function<void()>>> spoils{
      {"a byte changed, its times put back",
       [&] {
         std::fstream(copy, std::ios::in | std::ios::out | std::ios::binary).write("C", 1);
         age(copy, 3600);
       }},
      {"cut short", [&] { fs::resize_file(copy, fs::file_size(copy) - 1); }},
      {"a file of another source put in its place",
       [&] {
         CacheSource other = source;
         other.identity = "otra";
         saveWritten(cache, "otra.sqlite", other, "copia de la tabla");
         age(cache.folder() + "/otra.sqlite", 3600);
         fs::rename(cache.folder() + "/otra.sqlite", copy);
       }},
  };
  for (const auto& [what, spoil] : spoils) {
    keep();
    spoil();
    EXPECT_FALSE(cache.find("copia.sqlite", source)) << what;
  }
  keep();
  for (const auto& entry : cache.entries()) EXPECT_EQ(entry.name, "copia.sqlite");
  fs::remove(copy);
  cache.clean();
  EXPECT_FALSE(fs::exists(seal));
}

// A file system that stamps times in whole seconds (or two) leaves a source written twice in one
// tick with the same size in the same state: what was cached from a source changed that recently
// is checked against the source's content on its next use.
TEST(CachedFiles, AFileCachedFromASourceJustChangedIsCheckedAgainstItsContent) {
  TempFolder folder;
  const auto cache = *CachedFiles::in(folder.file("cache"));
  const std::string base = folder.file("base.mdb");
  write(base, "contenido A");
  const CacheSource fresh = *files::cacheSourceOf(base, "v1");
  saveWritten(cache, "copia.sqlite", fresh, "copia de A");
  cache.save("listas.txt", fresh, "listas de A");
  EXPECT_TRUE(cache.find("copia.sqlite", fresh)) << "unchanged";
  EXPECT_TRUE(cache.read("listas.txt", fresh, 1000)) << "unchanged";
  write(base, "contenido B");  // same size; the state recorded is taken as it was
  EXPECT_FALSE(cache.find("copia.sqlite", fresh));
  EXPECT_FALSE(cache.read("listas.txt", fresh, 1000));

  // Once old enough, a source found unchanged settles the cached file: no more reading of it.
  write(base, "contenido A");
  const CacheSource again = *files::cacheSourceOf(base, "v1");
  saveWritten(cache, "copia.sqlite", again, "copia de A");
  cache.save("listas.txt", again, "listas de A");
  age(base, 3600);
  EXPECT_TRUE(cache.find("copia.sqlite", again));
  EXPECT_TRUE(cache.read("listas.txt", again, 1000));
  write(base, "contenido C");
  EXPECT_TRUE(cache.find("copia.sqlite", again)) << "settled: the source's state alone decides";
  EXPECT_TRUE(cache.read("listas.txt", again, 1000));

  // A source that changes while it is read leaves nothing cached.
  write(base, "contenido D");
  files::CachedFileWriter writer = cache.begin("otra.sqlite", *files::cacheSourceOf(base, "v1"));
  write(base, "contenido E, más largo");
  EXPECT_FALSE(writer.complete());
  EXPECT_FALSE(fs::exists(cache.folder() + "/otra.sqlite"));
}

TEST(CachedFiles, CleaningRemovesWhatCanServeNoMoreAndKeepsTheRecentlyUsedWithinTheBound) {
  TempFolder folder;
  auto cache = *CachedFiles::in(folder.file("cache"));
  const std::string dir = cache.folder();
  const CacheSource a = settledSource(folder.file("a.mdb")),
                    b = settledSource(folder.file("b.mdb")),
                    c = settledSource(folder.file("c.mdb")),
                    gone = settledSource(folder.file("borrada.mdb")),
                    changed = settledSource(folder.file("cambiada.mdb"));
  saveWritten(cache, "a.sqlite", a, std::string(1000, 'a'));
  saveWritten(cache, "b.sqlite", b, std::string(1000, 'b'));
  cache.save("c.txt", c, std::string(1000, 'c'));
  saveWritten(cache, "borrada.sqlite", gone, "x");
  cache.save("cambiada.txt", changed, "x");
  fs::remove(folder.file("borrada.mdb"));
  write(folder.file("cambiada.mdb"), "otro contenido");
  // Used a while ago, most recently b, then c, then a.
  age(dir + "/a.sqlite", 300);
  age(dir + "/c.txt", 200);
  age(dir + "/b.sqlite", 100);
  // Partial files: abandoned, recent, and old but still being written.
  write(dir + "/d.sqlite.partial-abc123", "a medias");
  age(dir + "/d.sqlite.partial-abc123", 120);
  write(dir + "/e.sqlite.partial-abc123", "a medias");
  write(dir + "/f.sqlite.partial-abc123", "a medias");
  age(dir + "/f.sqlite.partial-abc123", 120);
  const int held = ::open((dir + "/f.sqlite.partial-abc123").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Without a check, or a link: never made by the program as it is.
  write(dir + "/vieja.sqlite", "de otra versión");
  age(dir + "/vieja.sqlite", 120);
  fs::create_symlink(folder.file("a.mdb"), dir + "/enlace.sqlite");

  cache.clean(3000);  // room for two of a, b and c, each some 1,300 bytes with its check
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"b.sqlite", "c.txt", "e.sqlite.partial-abc123",
                                            "f.sqlite.partial-abc123"}));
  ::close(held);
  EXPECT_EQ(cache.entries().size(), 2u);
  EXPECT_EQ(cache.entries().front().source, b.path);

  EXPECT_EQ(cache.removeAll(), 4);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(CachedFiles, TheCacheFolderIsNeverASharedOne) {
  TempFolder folder;
  const EnvironmentVariable home("HOME", folder.path().c_str());
  {
    const EnvironmentVariable cache("XDG_CACHE_HOME", "relativa");
    EXPECT_EQ(files::cacheFolder(), folder.file(".cache/propuestario"))
        << "a relative XDG_CACHE_HOME is ignored";
  }
  const EnvironmentVariable cache("XDG_CACHE_HOME", nullptr);
  const EnvironmentVariable noHome("HOME", nullptr);
  {
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", folder.path().c_str());
    EXPECT_EQ(files::cacheFolder(), folder.file("propuestario"))
        << "no home: the session's own folder";
  }
  const EnvironmentVariable runtime("XDG_RUNTIME_DIR", nullptr);
  const EnvironmentVariable temporary("TMPDIR", folder.path().c_str());
  const std::string own = folder.file("propuestario-cache-" + std::to_string(::geteuid()));
  EXPECT_EQ(files::cacheFolder(), own) << "no home, no session folder: one of the user's own";
  if (!isRoot())
    GTEST_SKIP()
        << "Sin privilegios de administrador no se prueba una carpeta tomada por otro usuario.";
  fs::remove(own);
  ::mkdir(own.c_str(), 0700);
  ASSERT_EQ(::chown(own.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_FALSE(files::cacheFolder()) << "taken first by another user";
}

// Folders above the cache that someone else could change (rename the cache folder, or put a link
// in its way) rule it out, as ssh rules out such folders above its files; a sticky one keeps each
// entry to its owner and is safe.
TEST(CachedFiles, AFolderAboveTheCacheThatOthersCanChangeRulesItOut) {
  TempFolder folder;
  const std::string safe = folder.file("segura");
  ::mkdir(safe.c_str(), 0700);
  struct Case {
    const char* what;
    std::string above;  // the cache is "ABOVE/propuestario"
    std::function<void(const std::string&)> make;
    bool used;
  };
  const auto folderWithMode = [](mode_t mode) {
    return [mode](const std::string& p) {
      ::mkdir(p.c_str(), 0700);
      ::chmod(p.c_str(), mode);
    };
  };
  std::vector<Case> cases{
      {"the user's own", folder.file("propia"), folderWithMode(0755), true},
      {"writable by all, sticky", folder.file("pegajosa"), folderWithMode(01777), true},
      {"writable by all", folder.file("abierta"), folderWithMode(0777), false},
      {"writable by the group", folder.file("grupo"), folderWithMode(0775), false},
      {"beneath one writable by all", folder.file("abierta2/dentro"),
       [&](const std::string& p) {
         folderWithMode(0777)(folder.file("abierta2"));
         ::mkdir(p.c_str(), 0700);
       },
       false},
      {"a link, in a safe folder, to a safe one", folder.file("enlace"),
       [&](const std::string& p) { fs::create_directory_symlink(safe, p); }, true},
      {"a link to a safe folder, in one writable by all", folder.file("abierta3/enlace"),
       [&](const std::string& p) {
         folderWithMode(0777)(folder.file("abierta3"));
         fs::create_directory_symlink(safe, p);
       },
       false},
      {"a link to a folder writable by all", folder.file("enlace2"),
       [&](const std::string& p) { fs::create_directory_symlink(folder.file("abierta"), p); },
       false},
  };
  if (isRoot()) {
    const auto foreign = [](mode_t mode) {
      return [mode](const std::string& p) {
        ::mkdir(p.c_str(), mode);
        ::chmod(p.c_str(), mode);
        ASSERT_EQ(::chown(p.c_str(), kOtherUser, kOtherUser), 0);
      };
    };
    cases.push_back({"another user's", folder.file("ajena"), foreign(0755), false});
    cases.push_back({"another user's, sticky", folder.file("ajena2"), foreign(01777), false});
  }
  for (const Case& c : cases) {
    c.make(c.above);
    std::string sharedAbove;
    const int fd = files::openPrivateFolder(c.above + "/propuestario", &sharedAbove);
    EXPECT_EQ(fd >= 0, c.used) << c.what;
    EXPECT_EQ(sharedAbove.empty(), c.used) << c.what << ": " << sharedAbove;
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(CachedFiles::in(c.above + "/propuestario").has_value(), c.used) << c.what;
  }
}

// Once checked, the folder is reached through its handle only: a folder or a link put in its
// place afterwards (by whoever could rename it) is neither read, nor written, nor cleaned, and a
// kept file is opened by its checked descriptor's name, whatever its name in the folder now holds.
TEST(CachedFiles, ACheckedFolderIsTheOneUsedWhateverItsPathNamesLater) {
  TempFolder folder;
  const std::string path = folder.file("cache"), moved = folder.file("movida");
  const std::string other = folder.file("otra");
  const CacheSource source = settledSource(folder.file("base.mdb"));
  const std::vector<std::pair<const char*, std::function<void()>>> swaps{
      {"another folder of the user's", [&] { fs::rename(other, path); }},
      {"a link to another folder of the user's",
       [&] { fs::create_directory_symlink(other, path); }},
  };
  for (const auto& [what, swap] : swaps) {
    fs::remove_all(path);
    fs::remove_all(moved);
    fs::remove_all(other);
    auto cache = *CachedFiles::in(path);
    saveWritten(cache, "copia.sqlite", source, "copia de la tabla");
    cache.save("listas.txt", source, "listas");
    // The user's other folder: files of an hour ago, one of them named as the cached one.
    ::mkdir(other.c_str(), 0700);
    for (const char* name : {"notas.txt", "copia.sqlite", "d.sqlite.partial-abc123"}) {
      write(other + "/" + name, std::string("mío: ") + name);
      age(other + "/" + name, 3600);
    }
    const auto before = [&] {
      std::vector<std::pair<std::string, std::string>> files;
      for (const auto& entry : fs::directory_iterator(other))
        files.emplace_back(entry.path().filename(), readAll(entry.path()));
      std::sort(files.begin(), files.end());
      return files;
    }();
    const auto kept = cache.open("copia.sqlite", source);
    ASSERT_TRUE(kept) << what;
    fs::rename(path, moved);
    swap();

    EXPECT_EQ(readAll(kept->descriptorPath()).substr(0, 17), "copia de la tabla") << what;
    EXPECT_TRUE(cache.find("copia.sqlite", source)) << what;
    EXPECT_EQ(cache.read("listas.txt", source, 1000), "listas") << what;
    cache.save("cuenta.txt", source, "cuenta");
    saveWritten(cache, "amplia.sqlite", source, "índice");
    { const auto lock = cache.lock("amplia.sqlite"); }
    cache.clean(0);
    EXPECT_EQ(cache.entries().size(), 0u) << what << ": cleaned in the folder checked";
    saveWritten(cache, "amplia.sqlite", source, "índice");
    EXPECT_EQ(cache.removeAll(), 1) << what;

    std::vector<std::pair<std::string, std::string>> after;  // the folder its path names now
    for (const auto& entry : fs::directory_iterator(path))
      after.emplace_back(entry.path().filename(), readAll(entry.path()));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << what << ": the user's other folder is untouched";
  }
}

// Two processes that want the same kept file: the second waits while the first makes it, then
// finds it made.
TEST(CachedFiles, OneProcessMakesAKeptFileWhileAnotherWaitsForIt) {
  TempFolder folder;
  const auto cache = *CachedFiles::in(folder.file("cache"));
  const CacheSource source = settledSource(folder.file("base.mdb"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t maker = ::fork();
  ASSERT_GE(maker, 0);
  if (maker == 0) {
    const auto making = cache.lock("copia.sqlite");
    if (::write(ready[1], "x", 1) != 1) ::_exit(2);
    ::usleep(300'000);
    files::CachedFileWriter writer = cache.begin("copia.sqlite", source);
    write(writer.path(), "copia de la tabla");
    ::_exit(writer.complete() ? 0 : 1);
  }
  char signal;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  EXPECT_FALSE(cache.find("copia.sqlite", source)) << "still being made";
  {
    const auto waited = cache.lock("copia.sqlite");
    EXPECT_TRUE(cache.find("copia.sqlite", source)) << "made while this one waited";
  }
  int status = 0;
  ::waitpid(maker, &status, 0);
  EXPECT_EQ(status, 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(cache.folder()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"copia.sqlite"}) << "no lock file stays";
  ::close(ready[0]);
  ::close(ready[1]);
}
