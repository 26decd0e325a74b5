#include "app/app_navigator.h"

#include "app/form3.h"
#include "ui/search/form1.h"

namespace app {

void AppNavigator::showEntryScreen() {
  entryScreen_ = new FrmSplash(context_);
  entryScreen_->show();
}

void AppNavigator::showMainMenu() { (new Form3(context_))->show(); }

void AppNavigator::showSearchWindow() { (new Form1(context_))->show(); }

// The screen deletes itself once closed; until then it is hidden, and closing it again would
// do nothing either.
void AppNavigator::unloadEntryScreen() {
  if (entryScreen_ && entryScreen_->isVisible()) entryScreen_->close();
}

}  // namespace app
