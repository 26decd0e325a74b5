#pragma once
// The windows are laid out in twips, as designed: 15 twips to a pixel at 96 dots per inch.
// Qt scales the pixels on other screens.
#include <QRect>

namespace ui {

inline constexpr int kTwipsPerPixel = 15;

constexpr int pixels(int twips) { return twips / kTwipsPerPixel; }

constexpr QRect twipsRect(int left, int top, int width, int height) {
  return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

}  // namespace ui
