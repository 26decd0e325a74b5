#include <gtest/gtest.h>

#include "ui/datepicker/placement.h"

namespace {

// The calendar's designed size in twips.
constexpr int kWidth = 2595;
constexpr int kHeight = 2370;
constexpr int kField = 375;  // a date field's height in twips

// A 800 x 600 pixel screen whose task bar takes the bottom 40 pixels.
const ui::WorkArea kScreen{0, 560 * 15, 0, 800 * 15};

ui::DropDownPosition place(int x, int y, const ui::WorkArea& area, int fieldHeight = kField) {
  return ui::placeDropDown(x, y, fieldHeight, kWidth, kHeight, area);
}

}  // namespace

TEST(DropDownPlacement, OpensFourTwipsBelowTheFieldWhenItFits) {
  const auto p = place(100, 200, kScreen);
  EXPECT_FLOAT_EQ(p.left, 1500);
  EXPECT_FLOAT_EQ(p.top, 375 + 3000 + 4);
}

TEST(DropDownPlacement, NearTheTaskBarItEndsAtTheWorkAreaBottomCoveringTheField) {
  // 371 + 377 * 15 + 4 + 2370 ends exactly on the work area's bottom (8400): left there.
  EXPECT_FLOAT_EQ(place(100, 377, kScreen, 371).top, 6030);
  // One pixel lower (6045) it would pass the bottom: pushed up to end there, not flipped.
  EXPECT_FLOAT_EQ(place(100, 378, kScreen, 371).top, 6030);
  const auto low = place(100, 540, kScreen);
  EXPECT_FLOAT_EQ(low.top, 8400 - kHeight);
  EXPECT_LT(low.top + kHeight, 540 * 15 + kField + 1);  // it covers the field
  EXPECT_FLOAT_EQ(low.left, 1500);
}

TEST(DropDownPlacement, NearTheRightEdgeItsRightEdgeMeetsTheWorkAreas) {
  EXPECT_FLOAT_EQ(place(700, 200, kScreen).left, 12000 - kWidth);
  // Exactly touching the edge is not moved.
  EXPECT_FLOAT_EQ(place(627, 200, kScreen).left, 627 * 15);
  EXPECT_FLOAT_EQ(place(628, 200, kScreen).left, 12000 - kWidth);
}

TEST(DropDownPlacement, AWorkAreaSmallerThanTheDropDownKeepsItsLeftAndTopEdges) {
  const ui::WorkArea narrow{300, 300 + 1500, 1500, 1500 + 1500};
  const auto p = place(150, 100, narrow);
  EXPECT_FLOAT_EQ(p.left, 1500);  // right clamp first, then the left edge wins
  EXPECT_FLOAT_EQ(p.top, 300);    // bottom clamp first, then the top edge wins
}

TEST(DropDownPlacement, AWorkAreaBesideALeftTaskBarPushesItRight) {
  const ui::WorkArea area{0, 9000, 900, 12000};
  EXPECT_FLOAT_EQ(place(30, 100, area).left, 900);
}

TEST(DropDownPlacement, AFailedWorkAreaReadPutsItAtTheScreensTopLeftCorner) {
  const auto p = place(300, 200, ui::WorkArea{});
  EXPECT_FLOAT_EQ(p.left, 0);
  EXPECT_FLOAT_EQ(p.top, 0);
}
