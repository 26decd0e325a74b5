#pragma once
// Folders and files that must be the user's alone: what the program stores in them is used
// without reading the source again, so nobody else may have written it.
#include <optional>
#include <string>

namespace files {

// `folder` held open (a descriptor the caller closes), created when missing (mode 0700), when
// it is a real folder (not a symbolic link) owned by the user and writable by nobody else (its
// mode is then narrowed to 0700), and no folder above it lets anyone else rename what it holds.
// Those folders are checked the way ssh checks the folders above its files, from the root down,
// each through the handle of the one above, links followed only from a folder already checked:
// each must be the user's or root's, and writable by nobody else unless its sticky bit keeps
// every entry to its owner. -1 otherwise; `sharedAbove` then names such a folder, when one was
// the reason.
int openPrivateFolder(const std::string& folder, std::string* sharedAbove = nullptr);

// `folder` when openPrivateFolder holds it; nothing otherwise.
std::optional<std::string> privateFolder(const std::string& folder);

// Whether the open file `fd` is a regular file of the user's that nobody else may write.
bool isPrivateFile(int fd);

}  // namespace files
