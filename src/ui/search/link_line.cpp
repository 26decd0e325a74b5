#include "ui/search/link_line.h"

#include <QFocusEvent>

namespace ui {

LinkLine::LinkLine(const QString& hint, QWidget* parent) : QLabel(parent), hint_(hint) {
  setTextFormat(Qt::RichText);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setAccessibleDescription(hint_);
}

void LinkLine::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  // A line without links is no stop of the tab chain: the focus goes on.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
    focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

void LinkLine::focusOutEvent(QFocusEvent* event) {
  QLabel::focusOutEvent(event);
  setAccessibleDescription(hint_);
}

// The label moves among its links first, and leaves past the last one.
bool LinkLine::focusNextPrevChild(bool next) {
  const bool moved = QLabel::focusNextPrevChild(next);
  describeLinkInHand();
  return moved;
}

void LinkLine::describeLinkInHand() {
  const QString link = hasFocus() ? selectedText() : QString();
  setAccessibleDescription(link.isEmpty() ? hint_
                                          : QStringLiteral("Vínculo «%1». %2").arg(link, hint_));
}

}  // namespace ui
