#pragma once
// Reports a click (press and release of the left button on the same widget) on a widget that
// has no click of its own, such as a label or a frame.
#include <QObject>

class QWidget;

namespace app {

class ClickWatch : public QObject {
  Q_OBJECT
 public:
  // With bareAreaOnly, a click counts only where no child widget lies: a click on a child
  // that the child ignores reaches the parent, and must not count as the parent's.
  ClickWatch(QWidget* watched, bool bareAreaOnly);

 signals:
  void clicked();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  bool counts(const QPointF& position) const;

  QWidget* watched_;
  bool bareAreaOnly_;
  bool pressed_ = false;
};

}  // namespace app
