/*
 * Builds the short texts that compare file states and name cache files. stableHash runs FNV-1a
 * over the bytes, and stateOf joins the device, inode, size and nanosecond modification and change
 * times into one string that is compared as a whole. fileState and settledFileState call stat on a
 * path, and the settled form gives nothing while the last change is too recent.
 */
#include "files/file_identity.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace files {

std::string stableHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // Each byte is XORed in before the multiply, and the product wraps modulo 2^64.
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  char digits[17];
  // Sixteen zero-padded digits plus the terminator fill the 17 bytes, so the name's length never
  // varies.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

namespace {

std::chrono::nanoseconds sinceEpoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

}  // namespace

std::string stateOf(const struct stat& info) {
  return std::to_string(info.st_dev) + "|" + std::to_string(info.st_ino) + "|" +
         std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + "|" + std::to_string(info.st_ctim.tv_sec) + "." +
         std::to_string(info.st_ctim.tv_nsec);
}

std::string descriptorPath(int fd) { return std::string(kDescriptorFolder) + std::to_string(fd); }

bool isSameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<std::string> fileState(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return stateOf(info);
}

std::optional<std::string> settledFileState(const std::string& path,
                                            std::chrono::milliseconds settle) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The change time also moves on metadata changes, so the later of the two counts.
  const auto lastChange = std::max(sinceEpoch(info.st_mtim), sinceEpoch(info.st_ctim));
  // With a settle of 3000 ms and a change 1 s ago this gives nothing, and so does a clock that is
  // behind the file's times.
  if (sinceEpoch(now) - lastChange < settle) return std::nullopt;
  return stateOf(info);
}

}  // namespace files
