#pragma once
// Folders and files that must be the user's alone: what the program stores in them is used
// without reading the source again, so nobody else may have written it.
#include <optional>
#include <string>

namespace files {

// `folder`, created when missing (mode 0700), when it is a real folder (not a symbolic link)
// owned by the user and writable by nobody else; its mode is then narrowed to 0700. Nothing
// when it is another user's, open to others' writing, or cannot be made.
std::optional<std::string> privateFolder(const std::string& folder);

// Whether the open file `fd` is a regular file of the user's that nobody else may write.
bool isPrivateFile(int fd);

}  // namespace files
