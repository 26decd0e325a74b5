#include "files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace files {

namespace {

constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

}  // namespace

std::optional<std::string> privateFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return std::nullopt;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ignored);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool mine = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) &&
                    info.st_uid == ::geteuid() && (info.st_mode & kOthersMayWrite) == 0;
  // Read by nobody else either: the cached files tell which databases the user opens.
  if (mine && (info.st_mode & 07777) != 0700) ::fchmod(fd, 0700);
  ::close(fd);
  if (!mine) return std::nullopt;
  return folder;
}

bool isPrivateFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & kOthersMayWrite) == 0;
}

}  // namespace files
