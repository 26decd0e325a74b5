#pragma once
// Failures of the database: a Spanish sentence fit to show the user, and what kind of failure
// it is, so that callers decide on the kind and never on the words.
#include <stdexcept>
#include <string>

namespace database {

enum class FailureCause {
  NotFound,          // no such file
  InUse,             // another program holds it locked
  Damaged,           // not a database, or a damaged one
  UnfinishedChange,  // a change another program began and did not finish
  NoPermission,      // the file may not be read (or written)
  DiskFull,          // no room left for the data
  FileTooLarge,      // the file grew past the size the system allows
  Cancelled,         // the query's watch stopped it
  Other,
};

class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message, FailureCause cause = FailureCause::Other)
      : std::runtime_error(message), cause_(cause) {}
  FailureCause cause() const { return cause_; }

 private:
  FailureCause cause_;
};

inline constexpr const char* kQueryCancelledMessage = "Consulta cancelada.";

// A query stopped because its watch asked for it.
class QueryCancelled : public DatabaseError {
 public:
  QueryCancelled() : DatabaseError(kQueryCancelledMessage, FailureCause::Cancelled) {}
};

}  // namespace database
