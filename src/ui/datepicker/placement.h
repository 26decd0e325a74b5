#pragma once
// Where the calendar drop-down goes: just below its field, kept inside the work area.
// Pure arithmetic in twips, so that every edge case is tested without a screen.
#include "ui/common/twips.h"

namespace ui {

// The work area in twips. All zero when it could not be read.
struct WorkArea {
  float top = 0;
  float bottom = 0;
  float left = 0;
  float right = 0;
};

struct DropDownPosition {
  float left = 0;  // twips
  float top = 0;   // twips
};

// fieldScreenX/Y: the field's top-left corner on the screen, in pixels; fieldHeight, width and
// height in twips. The drop-down starts 4 twips below the field's bottom, then is pushed left
// to end at the work area's right edge, right to start at its left edge, up to end at its
// bottom edge and down to start at its top edge, in this order (so a work area smaller than
// the drop-down keeps the drop-down's left and top edges on the work area's).
DropDownPosition placeDropDown(int fieldScreenX, int fieldScreenY, int fieldHeight, int width,
                               int height, const WorkArea& area);

}  // namespace ui
