#include "ui/search/calendar_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ui {

QIcon calendarIcon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);

  // The month sheet: a blue heading strip over a white grid of 4 rows by 5 columns.
  const QRect sheet(1, 2, 26, 26);
  painter.fillRect(sheet, Qt::white);
  painter.fillRect(QRect(1, 2, 26, 5), QColor(0, 0, 128));
  painter.setPen(QColor(128, 128, 128));
  for (int x = 1 + 5; x < 27; x += 5) painter.drawLine(x, 7, x, 27);
  for (int y = 7 + 5; y < 28; y += 5) painter.drawLine(1, y, 26, y);
  painter.setPen(Qt::black);
  painter.drawRect(sheet.adjusted(0, 0, -1, -1));

  // The magnifying glass over the lower right of the sheet, its lens showing a red day.
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF lens(11, 11, 15, 15);
  painter.setBrush(QColor(255, 255, 224));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawEllipse(lens);
  painter.setPen(QPen(QColor(128, 64, 0), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(24, 24), QPointF(30, 30));
  QFont font("Arial");
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::red);
  painter.drawText(lens, Qt::AlignCenter, QStringLiteral("14"));
  painter.end();
  return QIcon(picture);
}

}  // namespace ui
