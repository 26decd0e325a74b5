#pragma once
// The program's message boxes: a fixed Spanish text, an icon and only an OK button, with the
// program's title. Windows send their messages through the current sink, so that tests can
// record the texts instead of waiting on a modal box.
#include <QString>

class QWidget;

namespace ui {

enum class MessageIcon { None, Information, Warning, Critical };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void showMessage(QWidget* parent, MessageIcon icon, const QString& text) = 0;
};

// The sink in use: the message-box one unless a ScopedMessageSink replaces it.
MessageSink& messageSink();

// Shows `text` through the current sink.
void showMessage(QWidget* parent, MessageIcon icon, const QString& text);

// Replaces the current sink for its own lifetime.
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink& sink);
  ~ScopedMessageSink();
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink* previous_;
};

}  // namespace ui
