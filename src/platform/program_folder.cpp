/*
 * Gives the executable's folder by reading the /proc/self/exe link, or the current working
 * directory when that link cannot be read.
 */
#include "platform/program_folder.h"

#include <filesystem>

namespace platform {

std::string programFolder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return executable.parent_path().string();
}

std::string inProgramFolder(const std::string& fileName) { return programFolder() + "/" + fileName; }

}  // namespace platform
