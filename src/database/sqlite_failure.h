#pragma once
// What a failed SQLite call means for the user, in Spanish. SQLite's own (English) text never
// reaches the user.
#include <string>

#include "database/database_error.h"

namespace database {

// A message naming the database file and the cause behind an SQLite result code (extended
// codes welcome). Damage is reported only for damage: a file in use by another program or left
// with an unfinished change by one is said to be so.
std::string databaseFailureMessage(const std::string& path, int resultCode);

// The kind of failure behind an SQLite result code.
FailureCause failureCause(int resultCode);

// The error to throw for a failed SQLite call: its message and its kind.
DatabaseError databaseFailure(const std::string& path, int resultCode);

}  // namespace database
