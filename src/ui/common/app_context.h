#pragma once
// What every window needs from outside: where the program's files lie, where results go,
// how documents are opened and how windows lead to one another.
#include <string>

#include "store/store.h"
#include "ui/common/document_opener.h"

namespace ui {

// Shows and closes the program's top-level windows. The windows never create each other
// directly, so that each can be loaded afresh and tested alone.
class Navigator {
 public:
  virtual ~Navigator() = default;
  virtual void showMainMenu() = 0;       // freshly loaded, modeless
  virtual void showSearchWindow() = 0;   // freshly loaded, modeless
  virtual void unloadEntryScreen() = 0;  // does nothing once it is closed
  // Searches `path` from now on (empty: the database beside the program), remembered for the
  // next run, in a search window freshly loaded.
  virtual void useDatabase(const std::string& path) = 0;
};

struct AppContext {
  std::string programFolder;     // the linked documents and the accompanying files lie here
  std::string databaseOverride;  // empty: the database beside the program
  std::string resultsFolder;     // where each search writes its new workbook
  ui::DocumentOpener* opener = nullptr;
  Navigator* navigator = nullptr;

  // Rebuilt for every operation, as the program folder may be moved between operations.
  std::string dbPath() const {
    return databaseOverride.empty() ? store::databasePathIn(programFolder) : databaseOverride;
  }
};

}  // namespace ui
