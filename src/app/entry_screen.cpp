/*
 * Builds the fixed-size start-up window and routes its ways out: the Enter button to the main
 * menu, the Exit button to closing, and any character key or a click on the frame's bare area to
 * the search window. Each child widget present at the end of construction passes its events to
 * this window's filter first, so a character key is taken before the focused control sees it.
 * Closing deletes the window.
 */
#include "app/entry_screen.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/click_watch.h"
#include "app/pictures.h"
#include "ui/common/button_keys.h"
#include "ui/common/twips.h"
#include "ui/common/window_layout.h"

namespace app {
namespace {

using ui::arialFont;
using ui::pixels;
using ui::twipsRect;

// A key that produces a character. Tab and Backtab move the focus and never reach the
// window's key handler; Alt combinations are access keys.
bool isCharacterKey(const QKeyEvent* key) {
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
  if (key->modifiers() & Qt::AltModifier) return false;
  // Keys with no text, such as the arrows, fall through to the usual handling.
  return !key->text().isEmpty();
}

}  // namespace

EntryScreen::EntryScreen(const ui::AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
  setObjectName("EntryScreen");
  // No title bar shows a title; a screen reader still names the window.
  setAccessibleName(QStringLiteral("Iniciativas de reforma electoral federal"));
  // Once the window is deleted, the navigator's QPointer to it reads null.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(pixels(7560), pixels(4245));

  auto* frame = new QFrame(this);
  frame->setObjectName("frame");
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  // The frame ends at 120 + 7335 = 7455 across and 120 + 4095 = 4215 down, inside the window's
  // 7560 by 4245.
  frame->setGeometry(twipsRect(120, 120, 7335, 4095));

  auto* logo = new QLabel(frame);
  logo->setObjectName("logo");
  logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  logo->setLineWidth(2);
  logo->setPixmap(logoPicture());
  // Centred across the frame: (7335 - 2310) / 2 = 2512 from its left edge.
  logo->setGeometry(twipsRect((7335 - 2310) / 2, 240, 2310, 945));

  auto* title = new QLabel(QStringLiteral("Iniciativas de reforma electoral federal"), frame);
  title->setObjectName("titleLabel");
  title->setFont(arialFont(15.75, true));
  title->setGeometry(twipsRect(480, 1440, 6600, 420));

  auto* subtitle =
      new QLabel(QStringLiteral("      (legislaturas LVII, LVIII, LIX, LX y LXI)"), frame);
  subtitle->setObjectName("subtitleLabel");
  subtitle->setFont(arialFont(15.75, true));
  subtitle->setGeometry(twipsRect(480, 1920, 6600, 420));

  auto button = [frame](const char* name, const QString& caption, int left) {
    auto* made = new QPushButton(caption, frame);
    made->setObjectName(name);
    made->setFont(arialFont(8.25));
    // Neither button becomes the default merely by taking the focus.
    made->setAutoDefault(false);
    made->setGeometry(twipsRect(left, 3480, 1215, 375));
    return made;
  };
  QPushButton* enterButton = button("enterButton", QStringLiteral("&Entrar"), 4440);
  QPushButton* exitButton = button("exitButton", QStringLiteral("&Salir"), 5880);
  connect(enterButton, &QPushButton::clicked, this, &EntryScreen::openMainMenu);
  connect(exitButton, &QPushButton::clicked, this, &EntryScreen::close);

  setTabOrder(enterButton, exitButton);
  enterButton->setFocus();

  connect(new ClickWatch(frame), &ClickWatch::clicked, this, &EntryScreen::openSearchWindow);
  // Returning true from the filter keeps a character key from the control it was meant for.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // Installed after the key preview, so that Enter on a button reaches the button first.
  ui::enterClicksFocusedButtons(this);

  ui::fitIntoWorkArea(this);
}

void EntryScreen::openMainMenu() {
  context_.navigator->showMainMenu();
  close();
}

void EntryScreen::openSearchWindow() {
  close();
  context_.navigator->showSearchWindow();
}

bool EntryScreen::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isCharacterKey(static_cast<QKeyEvent*>(event))) {
    openSearchWindow();
    return true;
  }
  return QWidget::eventFilter(object, event);
}

// Reached for keys the window gets itself, as when no child holds the focus or a child passes a
// key on.
void EntryScreen::keyPressEvent(QKeyEvent* event) {
  if (isCharacterKey(event)) {
    openSearchWindow();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace app
