#pragma once
// Recognises a database file by its first bytes, not by its name.
#include <string>

namespace database {

enum class DatabaseFormat { Missing, Unreadable, Empty, SQLite, Access, Unknown };

DatabaseFormat detectDatabaseFormat(const std::string& path);

}  // namespace database
