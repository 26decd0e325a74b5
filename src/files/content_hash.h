#pragma once
// A hash of a file's whole content (SHA-256, as 64 hexadecimal digits): what tells a cached file
// that is intact from one that was cut short or changed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The hash of what the open file `fd` holds, read from its start (its first `length` bytes at
// most); nothing on a read error.
std::optional<std::string> contentHash(int fd, std::uintmax_t length = UINTMAX_MAX);

// The hash of a text held in memory.
std::string textHash(std::string_view text);

// The same for the file at `path`; nothing when it cannot be read.
std::optional<std::string> contentHash(const std::string& path);

}  // namespace files
