#pragma once
// What every window of the program does the same way: its fonts and its place on the screen.
#include <QFont>

class QWidget;

namespace ui {

// Arial, or the metric-compatible Liberation Sans where Arial is missing.
QFont arialFont(double points, bool bold = false);

// Places a top-level window, laid out at its designed size, in the middle of its screen's work
// area. A window larger than the work area (a small screen, a large scale) shrinks to fit, and
// its controls, at their designed places, scroll inside it, so that every one can be reached.
void fitIntoWorkArea(QWidget* window);

}  // namespace ui
