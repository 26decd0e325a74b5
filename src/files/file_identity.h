#pragma once
// What tells one state of a file from another. The program caches results derived from a file
// (the copy of an Access table, the criteria lists) and uses them only while the file is in the
// very state they were made from.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace files {

// A stable name for a text (64-bit FNV-1a, as 16 hexadecimal digits): the same in every run
// of the program, for file names in the cache folder.
std::string stableHash(std::string_view text);

// The file's device, inode, size, modification and change times: any write or replacement
// changes one of them. Nothing when the file cannot be examined.
std::optional<std::string> fileState(const std::string& path);
// The same of a file already examined (fstat of an open file).
std::string stateOf(const struct stat& info);

// The names that open the file an open descriptor holds, whatever its name in its folder comes
// to be: kDescriptorFolder followed by the descriptor's number.
inline constexpr std::string_view kDescriptorFolder = "/proc/self/fd/";
std::string descriptorPath(int fd);

// Whether two examined files are one file (the same device and inode).
bool isSameFile(const struct stat& a, const struct stat& b);

// fileState, but only once the file has gone `settle` without a change: a file system stamps
// times in ticks (two seconds on FAT), and a second change in the tick of the first could
// leave every part of the state as it was.
std::optional<std::string> settledFileState(const std::string& path,
                                            std::chrono::milliseconds settle);

}  // namespace files
