#pragma once
// A file that the program writes whole or not at all. The content goes into a new hidden file
// beside the target (".NAME.XXXXXX"), which takes the target's name only once it is complete
// and on the disk; a failure removes that hidden file and leaves whatever the target held.
// The target must be a regular file or a new name: a folder, a device, a symbolic link or a
// pipe is refused before anything is written, and so is the database the program reads.
#include <string>

#include "files/write_error.h"

namespace files {

class OutputFileError : public WriteError {
 public:
  using WriteError::WriteError;
};

class OutputFile {
 public:
  enum class Existing { Replace, Refuse };

  // Checks the target and creates the hidden file. `neverReplace` names a file the output may
  // never be (the database being read). Throws OutputFileError with a Spanish message.
  OutputFile(std::string target, Existing existing, const std::string& neverReplace);
  ~OutputFile();  // removes the hidden file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temporary_; }
  const std::string& folder() const { return folder_; }

  // Flushes the hidden file to the disk and gives it the target's name. Throws OutputFileError.
  void commit();

 private:
  std::string target_;
  std::string folder_;
  std::string temporary_;
  std::string neverReplace_;
  Existing existing_;
  bool committed_ = false;
};

// The cause of a failed file operation, in Spanish, for a file in `folder`.
std::string fileErrorCause(int error, const std::string& folder);

}  // namespace files
