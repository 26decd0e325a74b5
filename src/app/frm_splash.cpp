/*
 * Builds the fixed-size start-up window and routes its ways out: EntrarCmd to the main menu,
 * Command1 to closing, and any character key or a click on Frame1's bare area to the search window
 * through Form_KeyPress. Each child widget present after construction passes its events to this
 * window's filter first, so a character key is taken before the focused control sees it. Form_Load
 * sets the two label texts; closing deletes the window.
 */
#include "app/frm_splash.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/click_watch.h"
#include "app/pictures.h"
#include "app/window_geometry.h"

namespace app {
namespace {

QFont arial(double points, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// A key that produces a character. Tab and Backtab move the focus and never reach the
// window's key handler; Alt combinations are access keys.
bool isCharacterKey(const QKeyEvent* key) {
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
  if (key->modifiers() & Qt::AltModifier) return false;
  // Keys with no text, such as the arrows, fall through to the usual handling.
  return !key->text().isEmpty();
}

}  // namespace

FrmSplash::FrmSplash(const ui::AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
  setObjectName("frmSplash");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(px(7560), px(4245));

  Frame1 = new QFrame(this);
  Frame1->setObjectName("Frame1");
  Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Frame1->setGeometry(twipsRect(120, 120, 7335, 4095));

  imgLogo = new QLabel(Frame1);
  imgLogo->setObjectName("imgLogo");
  imgLogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  imgLogo->setLineWidth(2);
  imgLogo->setPixmap(logoPicture());
  // Centred across Frame1: (7335 - 2310) / 2 = 2512 from its left edge.
  imgLogo->setGeometry(twipsRect((7335 - 2310) / 2, 240, 2310, 945));

  // A placeholder caption, replaced by Form_Load before the window can show.
  Label1 = new QLabel(QStringLiteral("label1"), Frame1);
  Label1->setObjectName("Label1");
  Label1->setFont(arial(15.75, true));
  Label1->setGeometry(twipsRect(480, 1440, 6600, 420));

  Label2 = new QLabel(QStringLiteral("Label2"), Frame1);
  Label2->setObjectName("Label2");
  Label2->setFont(arial(15.75, true));
  Label2->setGeometry(twipsRect(480, 1920, 6600, 420));

  EntrarCmd = new QPushButton(QStringLiteral("&Entrar"), Frame1);
  EntrarCmd->setObjectName("EntrarCmd");
  EntrarCmd->setFont(arial(8.25));
  // Neither button becomes the default merely by taking the focus.
  EntrarCmd->setAutoDefault(false);
  EntrarCmd->setGeometry(twipsRect(4440, 3480, 1215, 375));
  connect(EntrarCmd, &QPushButton::clicked, this, &FrmSplash::EntrarCmd_Click);

  Command1 = new QPushButton(QStringLiteral("&Salir"), Frame1);
  Command1->setObjectName("Command1");
  Command1->setFont(arial(8.25));
  Command1->setAutoDefault(false);
  Command1->setGeometry(twipsRect(5880, 3480, 1215, 375));
  connect(Command1, &QPushButton::clicked, this, &FrmSplash::Command1_Click);

  setTabOrder(EntrarCmd, Command1);
  EntrarCmd->setFocus();

  connect(new ClickWatch(Frame1, true), &ClickWatch::clicked, this, &FrmSplash::Frame1_Click);
  // Returning true from the filter keeps a character key from the control it was meant for.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  Form_Load();
  centreOnScreen(this);
}

void FrmSplash::Form_Load() {
  Label1->setText(QStringLiteral("Iniciativas de reforma electoral federal"));
  Label2->setText(QStringLiteral("      (legislaturas LVII, LVIII, LIX, LX y LXI)"));
}

void FrmSplash::EntrarCmd_Click() {
  context_.navigator->showMainMenu();
  close();
}

void FrmSplash::Command1_Click() { close(); }

// Shared by every character key and by a click on Frame1's bare area.
void FrmSplash::Form_KeyPress() {
  close();
  context_.navigator->showSearchWindow();
}

void FrmSplash::Frame1_Click() { Form_KeyPress(); }

bool FrmSplash::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isCharacterKey(static_cast<QKeyEvent*>(event))) {
    Form_KeyPress();
    return true;
  }
  return QWidget::eventFilter(object, event);
}

// Reached for keys the window gets itself, as when no child holds the focus.
void FrmSplash::keyPressEvent(QKeyEvent* event) {
  if (isCharacterKey(event)) {
    Form_KeyPress();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace app
