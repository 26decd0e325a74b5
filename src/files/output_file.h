#pragma once
// A file that the program writes whole or not at all. The content goes into a new hidden file
// beside the target (".NAME.XXXXXX"), which takes the target's name only once it is complete
// and on the disk; a failure removes that hidden file and leaves whatever the target held.
// The target must be a regular file or a new name: a folder, a device, a symbolic link or a
// pipe is refused before anything is written, and so is the database the program reads.
//
// The folder may be one that other users can change (a shared folder without the sticky bit):
// it is held open from the start, the hidden file is created there as a new file and written
// only through the descriptor that created it, and it takes the target's name only if the name
// still holds that very file. Otherwise nothing is replaced and commit() fails.
#include <chrono>
#include <string>
#include <string_view>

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

  // A name that opens the hidden file itself, whatever its name in the folder comes to hold
  // ("/proc/self/fd/N"): the one to give a writer that takes a file name.
  const std::string& writingPath() const { return writingPath_; }

  // A new file in a private folder of the user's, whose content commit() copies into the
  // hidden file: for writers that open their file by its name again later or write other
  // files beside it (SQLite), which must not happen in a folder others can change. In a folder
  // that is the user's alone, the hidden file's own name. Made on the first call. Throws
  // OutputFileError.
  const std::string& privateWorkPath();

  // Flushes the hidden file to the disk and gives it the target's name. Throws OutputFileError.
  void commit();

 private:
  void copyPrivateWork();
  bool nameHoldsOurFile(const std::string& name) const;
  void placeUnderTarget();
  [[noreturn]] void failSwapped() const;

  std::string target_;
  std::string targetName_;
  std::string folder_;
  std::string hiddenName_;
  std::string temporary_;
  std::string writingPath_;
  std::string privateFolder_;
  std::string privateWork_;
  std::string neverReplace_;
  Existing existing_;
  int folderFd_ = -1;
  int fd_ = -1;
  bool committed_ = false;
};

// Removes the hidden files that an OutputFile of a program that ended half-way left in
// `folder` for a target named PREFIX…SUFFIX: the user's own, unchanged for `age`, and held by
// no process (a writer keeps its hidden file locked).
void removeAbandonedHiddenFiles(const std::string& folder, std::string_view prefix,
                                std::string_view suffix, std::chrono::seconds age);

// The cause of a failed file operation, in Spanish, for a file in `folder`.
std::string fileErrorCause(int error, const std::string& folder);

}  // namespace files
