/*
 * Converts the field's on-screen pixel position to twips and places the drop-down below it,
 * clamped inside the work area.
 */
#include "ui/datepicker/placement.h"

namespace ui {

DropDownPosition placeDropDown(int fieldScreenX, int fieldScreenY, int fieldHeight, int width,
                               int height, const WorkArea& area) {
  DropDownPosition position;
  position.top = static_cast<float>(fieldHeight + fieldScreenY * kTwipsPerPixel + 4);
  position.left = static_cast<float>(fieldScreenX * kTwipsPerPixel);
  // For example, with area.right 9000, width 3000 and left 7000, left becomes 6000; the left-edge
  // check runs afterwards, so it wins when the drop-down is wider than the area.
  if (width + position.left > area.right) position.left = area.right - width;
  if (position.left < area.left) position.left = area.left;
  if (height + position.top > area.bottom) position.top = area.bottom - height;
  if (position.top < area.top) position.top = area.top;
  return position;
}

}  // namespace ui
