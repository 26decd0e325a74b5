#pragma once
// Reports a click (press and release of the left button) on the bare area of a widget that has
// no click of its own, such as a frame: where no child widget lies, since a click on a child
// that the child ignores reaches the parent and must not count as the parent's.
#include <QObject>

class QWidget;

namespace app {

class ClickWatch : public QObject {
  Q_OBJECT
 public:
  explicit ClickWatch(QWidget* watched);

 signals:
  void clicked();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  bool counts(const QPointF& position) const;

  QWidget* watched_;
  bool pressed_ = false;
};

}  // namespace app
