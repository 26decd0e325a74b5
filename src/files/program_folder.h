#pragma once
#include <optional>
#include <string>

namespace files {

// The folder that holds the running executable, without a trailing separator.
std::string programFolder();

// The program folder joined with a file name: folder + "/" + name.
std::string inProgramFolder(const std::string& fileName);

// The program's own folder under a per-user base folder: $<variable>/propuestario, or, when
// the variable is unset or not an absolute path, ~/<fallback>/propuestario (XDG_CACHE_HOME and
// .cache, say); the home folder is the user database's when HOME is unset.
std::string userFolder(const char* variable, const char* fallback);

// The user's own configuration of the program (synonyms, saved searches):
// $XDG_CONFIG_HOME/propuestario or ~/.config/propuestario. Not created here.
std::string configFolder();

// The per-user cache folder, $XDG_CACHE_HOME/propuestario or ~/.cache/propuestario (without a
// home, $XDG_RUNTIME_DIR/propuestario or /tmp/propuestario-cache-UID), created when missing:
// the cached copies of Access tables, the cached criteria lists and whatever else can be made
// again. Nothing when that folder is not the user's alone (see privateFolder): the program
// then caches nothing and reads its sources afresh.
std::optional<std::string> cacheFolder();

// Where cacheFolder() looks, checked or not: for telling the user.
std::string cacheFolderPath();

}  // namespace files
