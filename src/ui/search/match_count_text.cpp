#include "ui/search/match_count_text.h"

namespace ui {

QString matchCountText(long long count) {
  if (count == 0) return QStringLiteral("Ninguna iniciativa coincide");
  QString digits = QString::number(count);
  for (int k = digits.size() - 3; k > 0; k -= 3) digits.insert(k, QChar(0x00A0));
  return digits + (count == 1 ? QStringLiteral(" iniciativa") : QStringLiteral(" iniciativas"));
}

}  // namespace ui
