#pragma once
// Enter on a focused button clicks it, as Space does: what users of the program's windows
// expect from the desktop they come from. Enter elsewhere (in a text field) stays unused.
class QWidget;

namespace ui {

// Applies to the buttons that `window` holds when called.
void enterClicksFocusedButtons(QWidget* window);

}  // namespace ui
