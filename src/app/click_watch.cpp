/*
 * Turns a left press and a later left release, both over the watched widget's uncovered area, into
 * one clicked signal: the event filter records a qualifying press in pressed_, and the release
 * decides.
 */
#include "app/click_watch.h"

#include <QMouseEvent>
#include <QWidget>

namespace app {

ClickWatch::ClickWatch(QWidget* watched) : QObject(watched), watched_(watched) {
  watched->installEventFilter(this);
}

bool ClickWatch::counts(const QPointF& position) const {
  const QPoint point = position.toPoint();
  if (!watched_->rect().contains(point)) return false;
  return watched_->childAt(point) == nullptr;
}

bool ClickWatch::eventFilter(QObject* object, QEvent* event) {
  if (object != watched_) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    pressed_ = mouse->button() == Qt::LeftButton && counts(mouse->position());
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool click = pressed_ && mouse->button() == Qt::LeftButton && counts(mouse->position());
    pressed_ = false;
    if (click) emit clicked();
  }
  // Never consumes the event, so the widget handles the mouse as before.
  return false;
}

}  // namespace app
