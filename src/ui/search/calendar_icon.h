#pragma once
#include <QIcon>

namespace ui {

// The picture of the date buttons, 32 x 32 pixels: a month grid under a magnifying glass
// that shows a red day number.
QIcon calendarIcon();

}  // namespace ui
