/*
 * Installs one event filter, owned by the window, on each button the window holds at the call. On
 * Return or Enter, plain or from the keypad, the filter clicks the watched button if it is enabled
 * and consumes the key.
 */
#include "ui/common/button_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace ui {
namespace {

class EnterClicks : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Any other modifier, such as Ctrl+Enter, leaves the key to the widget's normal handling.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }
};

}  // namespace

void enterClicksFocusedButtons(QWidget* window) {
  auto* filter = new EnterClicks(window);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    button->installEventFilter(filter);
}

}  // namespace ui
