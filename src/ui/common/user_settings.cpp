/*
 * Every caller gets the settings under the same organization and application name.
 */
#include "ui/common/user_settings.h"

namespace ui {

QSettings userSettings() {
  return QSettings(QStringLiteral("propuestario"), QStringLiteral("propuestario"));
}

}  // namespace ui
