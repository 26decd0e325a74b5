#pragma once
// What the search window's controls say to assistive technology: each control named after
// its caption (the captions are their labels, so that a screen reader reads them together),
// the date fields with the form of a date, the picture buttons for what they do.
class QWidget;

namespace ui {

void makeSearchWindowAccessible(QWidget* searchWindow);

}  // namespace ui
