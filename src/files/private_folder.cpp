#include "files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <utility>

namespace files {

namespace {

constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;
constexpr int kMaxLinks = 40;  // as the system's own limit when it follows a path

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Whether nobody but the user (or root) can rename or remove what the open folder holds.
bool isSafeAbove(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) &&
         (info.st_uid == ::geteuid() || info.st_uid == 0) &&
         ((info.st_mode & kOthersMayWrite) == 0 || (info.st_mode & S_ISVTX) != 0);
}

std::deque<std::string> partsOf(const std::string& path) {
  std::deque<std::string> parts;
  for (const auto& part : std::filesystem::path(path).relative_path())
    if (!part.empty()) parts.push_back(part.string());
  return parts;
}

// The folder that `path` (absolute) names, reached from the root one entry at a time, each
// folder on the way checked before anything in it is read, so that nobody else could have
// placed the entry that leads on. -1 when one is not safe (named in `unsafe`) or is missing.
Descriptor openSafely(const std::string& path, std::string& unsafe) {
  Descriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string where = "/";
  if (current.get() < 0 || !isSafeAbove(current.get())) {
    unsafe = where;
    return Descriptor();
  }
  std::deque<std::string> parts = partsOf(path);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == ".") continue;
    Descriptor next(::openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (next.get() < 0 || ::fstat(next.get(), &info) != 0) return Descriptor();
    if (S_ISLNK(info.st_mode)) {
      // Read from a checked folder: the user's own link, or root's. Its target is walked in turn.
      char target[4096];
      const ssize_t length = ::readlinkat(next.get(), "", target, sizeof target);
      if (length <= 0 || length == sizeof target || ++links > kMaxLinks) return Descriptor();
      const std::string text(target, static_cast<std::size_t>(length));
      std::deque<std::string> more = partsOf(text);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (text.front() == '/') {
        current = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        where = "/";
      }
      continue;
    }
    where = (std::filesystem::path(where) / part).lexically_normal().string();
    if (!S_ISDIR(info.st_mode)) return Descriptor();
    if (!isSafeAbove(next.get())) {
      unsafe = where;
      return Descriptor();
    }
    current = std::move(next);
  }
  return current;
}

}  // namespace

int openPrivateFolder(const std::string& folder, std::string* sharedAbove) {
  const std::filesystem::path path(folder);
  const std::string name = path.filename().string();
  if (folder.empty() || folder.front() != '/' || name.empty() || name == "." || name == "..")
    return -1;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::string unsafe;
  const Descriptor above = openSafely(path.parent_path().string(), unsafe);
  if (above.get() < 0) {
    if (sharedAbove) *sharedAbove = unsafe;
    return -1;
  }
  if (::mkdirat(above.get(), name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  Descriptor fd(
      ::openat(above.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return -1;
  struct stat info {};
  const bool mine = ::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode) &&
                    info.st_uid == ::geteuid() && (info.st_mode & kOthersMayWrite) == 0;
  if (!mine) return -1;
  // Read by nobody else either: the cached files tell which databases the user opens.
  if ((info.st_mode & 07777) != 0700) ::fchmod(fd.get(), 0700);
  return fd.release();
}

std::optional<std::string> privateFolder(const std::string& folder) {
  const int fd = openPrivateFolder(folder);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return folder;
}

bool isPrivateFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & kOthersMayWrite) == 0;
}

}  // namespace files
