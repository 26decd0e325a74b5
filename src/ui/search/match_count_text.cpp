#include "ui/search/match_count_text.h"

namespace ui {

namespace {

// Thousands apart by a space that never breaks the number: 2 278.
QString grouped(long long count) {
  QString digits = QString::number(count);
  for (int k = digits.size() - 3; k > 0; k -= 3) digits.insert(k, QChar(0x00A0));
  return digits;
}

}  // namespace

QString matchCountText(long long count) {
  if (count == 0) return QStringLiteral("Ninguna iniciativa coincide");
  return grouped(count) + (count == 1 ? QStringLiteral(" iniciativa") : QStringLiteral(" iniciativas"));
}

QString onlyBroadCountText(long long broadCount) {
  return QStringLiteral("Ninguna coincide tal como está escrito; sin distinguir acentos: ") + grouped(broadCount);
}

}  // namespace ui
