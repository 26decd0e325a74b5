#pragma once
#include <string>

namespace files {

// The folder that holds the running executable, without a trailing separator.
std::string programFolder();

// The program folder joined with a file name: folder + "/" + name.
std::string inProgramFolder(const std::string& fileName);

// The program's own folder under a per-user base folder: $<variable>/propuestario, or, when
// the variable is unset or empty, ~/<fallback>/propuestario (XDG_CACHE_HOME and .cache, say).
std::string userFolder(const char* variable, const char* fallback);

// The per-user cache folder, $XDG_CACHE_HOME/propuestario or ~/.cache/propuestario: the kept
// copies of Access tables and the kept criteria lists, all of which can be made again.
std::string cacheFolder();

}  // namespace files
