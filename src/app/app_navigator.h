#pragma once
// Leads from window to window: every showing creates the window afresh, as it was designed;
// the entry screen is shown once, at start, and never again.
#include <QPointer>

#include "app/entry_screen.h"
#include "ui/common/app_context.h"

namespace app {

class AppNavigator : public ui::Navigator {
 public:
  explicit AppNavigator(ui::AppContext& context) : context_(context) {}

  void showEntryScreen();  // the program's start
  void showMainMenu() override;
  void showSearchWindow() override;
  void unloadEntryScreen() override;
  void useDatabase(const std::string& path) override;

 private:
  ui::AppContext& context_;  // the application's: a database chosen holds for every window
  QPointer<EntryScreen> entryScreen_;
};

}  // namespace app
