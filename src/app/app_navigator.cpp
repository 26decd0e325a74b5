#include "app/app_navigator.h"

#include <QGuiApplication>

#include "app/main_menu.h"
#include "ui/common/database_choice.h"
#include "ui/search/search_window.h"

namespace app {

void AppNavigator::showEntryScreen() {
  entryScreen_ = new EntryScreen(context_);
  entryScreen_->show();
}

void AppNavigator::showMainMenu() { (new MainMenu(context_))->show(); }

// Loading the search window may show a message (an unreadable database) while no other
// window is open; closing that message must not end the program before the window appears.
void AppNavigator::showSearchWindow() {
  const bool quitsWhenLastCloses = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  (new ui::SearchWindow(context_))->show();
  QGuiApplication::setQuitOnLastWindowClosed(quitsWhenLastCloses);
}

void AppNavigator::useDatabase(const std::string& path) {
  context_.databaseOverride = path;
  ui::rememberDatabase(path);
  showSearchWindow();
}

// The screen deletes itself once closed; until then it is hidden, and closing it again would
// do nothing either.
void AppNavigator::unloadEntryScreen() {
  if (entryScreen_ && entryScreen_->isVisible()) entryScreen_->close();
}

}  // namespace app
