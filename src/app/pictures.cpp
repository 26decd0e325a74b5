/*
 * Paints the program's pictures into pixmaps of fixed size with QPainter, each function standing
 * alone and returning a fresh pixmap. The icons start from a transparent pixmap, so only their
 * drawn shapes show. The logo instead covers its whole area with a diagonal gradient and places
 * its text in rectangles sized for its 150 by 59 pixels. Three shared colours keep the greens and
 * the red alike across the pictures.
 */
#include "app/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace app {
namespace {

const QColor kGreen(0, 128, 0);
const QColor kDarkGreen(0, 90, 40);
const QColor kRed(190, 30, 45);

// A QPixmap's contents are undefined until filled, so each icon first gets a fully transparent
// background.
QPixmap transparentPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap logoPicture() {
  // No transparent fill is needed here: the gradient below, running from the top-left corner to
  // the bottom-right, covers every pixel.
  QPixmap pixmap(150, 59);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 150, 59);
  background.setColorAt(0, QColor(250, 250, 244));
  background.setColorAt(1, QColor(222, 236, 222));
  p.fillRect(pixmap.rect(), background);

  // Ballot box with a ballot going in.
  p.setPen(QPen(kDarkGreen, 1.5));
  p.setBrush(Qt::white);
  // The ballot is drawn before the box. The ballot spans y 10 to 26 and the box starts at y 22, so
  // the box covers the ballot's last 4 pixels and the ballot seems to go in through the slot.
  p.drawRect(QRectF(18, 10, 10, 16));  // the ballot
  p.setPen(QPen(kGreen, 1));
  p.drawLine(QPointF(20, 14), QPointF(26, 20));
  p.drawLine(QPointF(26, 14), QPointF(20, 20));
  p.setPen(QPen(kDarkGreen, 1.5));
  p.setBrush(kGreen);
  p.drawRect(QRectF(8, 22, 30, 28));
  p.setBrush(kDarkGreen);
  p.drawRect(QRectF(15, 22, 16, 3));  // the slot
  // Without a pen the two stripes reach the box's sides with no outline: white from y 32 to 36,
  // red from 36 to 40, both across the full 30-pixel width.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 32, 30, 4));
  p.setBrush(kRed);
  p.drawRect(QRectF(8, 36, 30, 4));

  // The name.
  p.setPen(kDarkGreen);
  // A pixel size, rather than a point size, keeps the text in its rectangle whatever the screen's
  // dots per inch.
  QFont title("Liberation Serif");
  title.setPixelSize(19);
  title.setBold(true);
  p.setFont(title);
  // The text rectangles start at x 44, clear of the box that ends at x 38, and are 104 pixels
  // wide, reaching x 148 of the 150.
  p.drawText(QRectF(44, 6, 104, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Reforma"));
  QFont subtitle("Liberation Sans");
  subtitle.setPixelSize(11);
  p.setFont(subtitle);
  p.setPen(QColor(60, 60, 60));
  p.drawText(QRectF(44, 30, 104, 13), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("electoral federal"));
  p.drawText(QRectF(44, 43, 104, 13), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("LVII – LXI"));
  return pixmap;
}

QPixmap magnifierPicture() {
  QPixmap pixmap = transparentPixmap(32, 32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The handle is drawn first. It starts at (19, 19), about 9.2 pixels from the lens centre and so
  // inside the 9.5 radius, and the semi-transparent lens painted over it tints its inner end.
  p.setPen(QPen(QColor(90, 60, 30), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 19), QPointF(29, 29));  // handle
  p.setPen(QPen(QColor(70, 70, 80), 3));
  p.setBrush(QColor(200, 225, 250, 200));
  p.drawEllipse(QPointF(12.5, 12.5), 9.5, 9.5);  // rim and lens
  p.setPen(QPen(Qt::white, 1.5));
  // Qt takes arc angles in sixteenths of a degree: the arc starts at 100° and sweeps 70°
  // counter-clockwise, over the upper left of the lens.
  p.drawArc(QRectF(7, 7, 11, 11), 100 * 16, 70 * 16);  // glint
  return pixmap;
}

QPixmap spreadsheetPicture() {
  QPixmap pixmap = transparentPixmap(35, 35);
  QPainter p(&pixmap);
  p.setPen(QColor(40, 100, 50));
  p.setBrush(Qt::white);
  p.drawRect(3, 3, 28, 29);
  p.fillRect(4, 4, 27, 6, QColor(30, 120, 60));  // heading row
  // Vertical lines fall at x 10, 17 and 24, since 31 fails the test, giving four columns;
  // horizontal lines fall at y 10, 15, 20, 25 and 30.
  for (int x = 10; x < 31; x += 7) p.drawLine(x, 4, x, 31);
  for (int y = 10; y < 31; y += 5) p.drawLine(4, y, 30, y);
  // The fill spans x 11 to 16 and y 16 to 19, inside the lines at x 10 and 17 and at y 15 and 20,
  // so it leaves the grid lines visible.
  p.fillRect(11, 16, 6, 4, QColor(180, 220, 190));  // a selected cell
  return pixmap;
}

QPixmap exitDoorPicture() {
  QPixmap pixmap = transparentPixmap(24, 22);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 60, 30), 1.5));
  p.setBrush(QColor(240, 240, 240));
  p.drawRect(QRectF(2, 1, 12, 20));  // door frame
  QPainterPath door;                 // the open door leaf
  // The leaf's hinge edge lies on the frame's left side at x 2 and its free edge at x 9. The top
  // sloping from y 1 to y 4 makes the door look as if it swings open.
  door.moveTo(2, 1);
  door.lineTo(9, 4);
  door.lineTo(9, 21.5);
  door.lineTo(2, 21);
  door.closeSubpath();
  p.setBrush(QColor(160, 100, 50));
  p.drawPath(door);
  // Round caps and joins let the three strokes of the arrow meet in a clean point at (22, 11).
  p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(12, 11), QPointF(22, 11));  // arrow
  p.drawLine(QPointF(18, 7), QPointF(22, 11));
  p.drawLine(QPointF(18, 15), QPointF(22, 11));
  return pixmap;
}

}  // namespace app
