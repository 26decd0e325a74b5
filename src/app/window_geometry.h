#pragma once
// The windows are laid out in twips, as designed: 15 twips to a pixel at 96 dots per inch.
#include <QRect>

class QWidget;

namespace app {

constexpr int px(int twips) { return twips / 15; }
constexpr QRect twipsRect(int left, int top, int width, int height) {
  return QRect(px(left), px(top), px(width), px(height));
}

// Places a top-level window in the middle of the screen's work area.
void centreOnScreen(QWidget* window);

}  // namespace app
