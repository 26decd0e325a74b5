/*
 * Formats numbers with no-break spaces as thousands separators and builds the search window's
 * count phrases, choosing singular or plural by the count.
 */
#include "ui/search/match_count_text.h"

namespace ui {

QString spanishNumber(long long number) {
  QString digits = QString::number(number);
  // Separators go in from the right, so earlier positions stay valid. 1234567 gets one at 4 and
  // then at 1, giving "1 234 567". For -278 the loop stops at k = 1, so no separator follows the
  // minus sign.
  for (int k = digits.size() - 3; k > (number < 0 ? 1 : 0); k -= 3) digits.insert(k, QChar(0x00A0));
  return digits;
}

QString matchCountText(long long count) {
  if (count == 0) return QStringLiteral("Ninguna iniciativa coincide");
  return spanishNumber(count) +
         (count == 1 ? QStringLiteral(" iniciativa") : QStringLiteral(" iniciativas"));
}

QString onlyBroadCountText(long long broadCount) {
  return QStringLiteral("Ninguna coincide tal como está escrito; sin distinguir acentos: ") +
         spanishNumber(broadCount);
}

QString matchCountText(const store::SearchCount& count) {
  if (count.initiatives == 0) return matchCountText(0);
  const QString found =
      matchCountText(count.initiatives) + QStringLiteral(" (") + spanishNumber(count.records) +
      (count.records == 1 ? QStringLiteral(" registro)") : QStringLiteral(" registros)"));
  // almostAll switches to the phrase saying that no initiative holds every word, and the verb
  // agrees with the number of initiatives.
  if (!count.almostAll) return found;
  return QStringLiteral("Ninguna tiene todas las palabras; ") + found +
         (count.initiatives == 1 ? QStringLiteral(" tiene casi todas")
                                 : QStringLiteral(" tienen casi todas"));
}

}  // namespace ui
