#pragma once
// A line of rich text whose links the keyboard reaches one by one: Tab into the line lands on
// its first link (Shift+Tab on its last), Tab moves from link to link and then on to the next
// control, Enter follows the link. A plain label with keyboard links stops first on the line
// itself, where Enter does nothing. The accessible description names the link in hand, so that
// a screen reader tells which one Enter would follow.
#include <QLabel>

namespace ui {

class LinkLine : public QLabel {
  Q_OBJECT
 public:
  // `hint` is the accessible description: what following a link does.
  LinkLine(const QString& hint, QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void describeLinkInHand();

  QString hint_;
};

}  // namespace ui
