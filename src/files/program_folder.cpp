#include "files/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "files/private_folder.h"

namespace files {

namespace {

// The per-user folders are found here rather than by glib's g_get_user_cache_dir and
// g_get_user_data_dir, which take a relative path as it is, put the cache of a user without
// HOME in the user database's home instead of a folder of the session's own, and keep their
// first answer for the whole process (tests change the variables between cases).

// The variable's value when it is an absolute path: the XDG rules say a relative one (which
// would put the folder wherever the program happens to run) is to be ignored.
std::optional<std::string> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// $HOME, or the home folder the user database gives when HOME is unset.
std::optional<std::string> homeFolder() {
  if (auto home = absoluteVariable("HOME")) return home;
  if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir && user->pw_dir[0] == '/')
    return std::string(user->pw_dir);
  return std::nullopt;
}

}  // namespace

std::string programFolder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return executable.parent_path().string();
}

std::string inProgramFolder(const std::string& fileName) {
  return programFolder() + "/" + fileName;
}

std::string userFolder(const char* variable, const char* fallback) {
  if (auto base = absoluteVariable(variable)) return *base + "/propuestario";
  if (auto home = homeFolder()) return *home + "/" + fallback + "/propuestario";
  return "/tmp/propuestario-" + std::to_string(::geteuid()) + "/" + fallback;
}

std::string configFolder() { return userFolder("XDG_CONFIG_HOME", ".config"); }

std::string cacheFolderPath() {
  if (absoluteVariable("XDG_CACHE_HOME") || absoluteVariable("HOME"))
    return userFolder("XDG_CACHE_HOME", ".cache");
  // No home: a folder of the user's own session, or one of the user's own in the temporary
  // folder (checked like any other: a name someone else took first is not used).
  if (auto runtime = absoluteVariable("XDG_RUNTIME_DIR")) return *runtime + "/propuestario";
  const std::string temporary = absoluteVariable("TMPDIR").value_or("/tmp");
  return temporary + "/propuestario-cache-" + std::to_string(::geteuid());
}

std::optional<std::string> cacheFolder() { return privateFolder(cacheFolderPath()); }

}  // namespace files
