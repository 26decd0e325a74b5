#pragma once
// What every window of the program does the same way: its fonts and its place on the screen.
#include <QFont>

class QWidget;

namespace ui {

// Arial, or the metric-compatible Liberation Sans where Arial is missing.
QFont arialFont(double points, bool bold = false);

// Places a top-level window in the middle of its screen's work area.
void centreInWorkArea(QWidget* window);

}  // namespace ui
