#pragma once
// The settings the program keeps for the user from one run to the next (the broad search box,
// the database chosen), in the user's configuration folder.
#include <QSettings>

namespace ui {

QSettings userSettings();

}  // namespace ui
