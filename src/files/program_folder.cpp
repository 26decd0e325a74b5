#include "files/program_folder.h"

#include <cstdlib>

#include <filesystem>

namespace files {

std::string programFolder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return executable.parent_path().string();
}

std::string inProgramFolder(const std::string& fileName) { return programFolder() + "/" + fileName; }

std::string userFolder(const char* variable, const char* fallback) {
  if (const char* base = std::getenv(variable); base && *base) return std::string(base) + "/propuestario";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/" + fallback + "/propuestario";
}

std::string cacheFolder() { return userFolder("XDG_CACHE_HOME", ".cache"); }

}  // namespace files
