/*
 * Tells a database file's format from stat and its first bytes. It reports missing, unreadable,
 * empty, SQLite, Access (Jet or ACE), or unknown.
 */
#include "database/database_format.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace database {

DatabaseFormat detectDatabaseFormat(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno == EACCES ? DatabaseFormat::Unreadable : DatabaseFormat::Missing;
  // A directory or device is not a database file.
  if (!S_ISREG(info.st_mode)) return DatabaseFormat::Unknown;
  std::ifstream file(path, std::ios::binary);
  if (!file) return DatabaseFormat::Unreadable;
  if (info.st_size == 0) return DatabaseFormat::Empty;
  char header[32] = {};
  file.read(header, sizeof header);
  const auto got = static_cast<std::size_t>(file.gcount());
  // The 16 bytes include the literal's terminating zero byte.
  if (got >= 16 && std::memcmp(header, "SQLite format 3", 16) == 0) return DatabaseFormat::SQLite;
  // The Access signature starts at offset 4.
  if (got >= 19 && (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 ||
                    std::memcmp(header + 4, "Standard ACE DB", 15) == 0))
    return DatabaseFormat::Access;
  return DatabaseFormat::Unknown;
}

}  // namespace database
