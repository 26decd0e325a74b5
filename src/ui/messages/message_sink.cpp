/*
 * Sends messages through a file-wide pointer that starts at a modal message-box sink; a
 * ScopedMessageSink swaps the pointer and restores the previous sink when destroyed, so
 * replacements nest only if they are destroyed in reverse order.
 */
#include "ui/messages/message_sink.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace ui {
namespace {

class MessageBoxSink : public MessageSink {
 public:
  void showMessage(QWidget* parent, MessageIcon icon, const QString& text) override {
    // Blocks in its own event loop until OK closes the box; the title is the application's display
    // name.
    QMessageBox box(toBoxIcon(icon), QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
  }

 private:
  static QMessageBox::Icon toBoxIcon(MessageIcon icon) {
    switch (icon) {
      case MessageIcon::Information:
        return QMessageBox::Information;
      case MessageIcon::Warning:
        return QMessageBox::Warning;
      case MessageIcon::Critical:
        return QMessageBox::Critical;
      case MessageIcon::None:
        break;
    }
    // MessageIcon::None breaks out of the switch and lands here, giving an icon-less box.
    return QMessageBox::NoIcon;
  }
};

MessageBoxSink boxSink;
MessageSink* current = &boxSink;

}  // namespace

MessageSink& messageSink() { return *current; }

void showMessage(QWidget* parent, MessageIcon icon, const QString& text) {
  current->showMessage(parent, icon, text);
}

ScopedMessageSink::ScopedMessageSink(MessageSink& sink) : previous_(current) { current = &sink; }

ScopedMessageSink::~ScopedMessageSink() { current = previous_; }

}  // namespace ui
