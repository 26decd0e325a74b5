#pragma once
#include <string>

namespace platform {

// The folder that holds the running executable, without a trailing separator.
std::string programFolder();

// The program folder joined with a file name: folder + "/" + name.
std::string inProgramFolder(const std::string& fileName);

}  // namespace platform
