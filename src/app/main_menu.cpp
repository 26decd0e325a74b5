/*
 * Builds the main menu window: a description, three picture buttons leading to the search window,
 * the spreadsheet edition and out of the program, and a green underlined button that unfolds a
 * hidden list of three documents. A list entry opens on a click, or on Enter or Space through this
 * window's filter on the list; the presentation runs as a modal dialog, the other entries go as
 * paths under the program folder to the context's opener. Navigation goes through the navigator in
 * the shared context, and closing deletes the window.
 */
#include "app/main_menu.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>

#include "app/pictures.h"
#include "app/presentation_window.h"
#include "ui/common/button_keys.h"
#include "ui/common/twips.h"
#include "ui/common/window_layout.h"

namespace app {
namespace {

using ui::arialFont;
using ui::pixels;
using ui::twipsRect;

// Room for the largest of the three pictures, in device-independent pixels.
constexpr QSize kPictureRoom(35, 35);

QToolButton* graphicalButton(QWidget* parent, const char* name, const QString& caption,
                             const QPixmap& picture, int left) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  // Each picture centred in room for the largest of the three: the style places a caption
  // under its picture's own height, so only pictures of one size put the captions on one line.
  QPixmap room(kPictureRoom * picture.devicePixelRatio());
  // The room takes the picture's pixel ratio: at ratio 2 it holds 70 by 70 pixels and still paints
  // as 35 by 35.
  room.setDevicePixelRatio(picture.devicePixelRatio());
  room.fill(Qt::transparent);
  QPainter painter(&room);
  const QSize size = picture.deviceIndependentSize().toSize();
  // A 32 by 24 picture, for one, is drawn at ((35 - 32) / 2, (35 - 24) / 2) = (1, 5); one larger
  // than the room would start at a negative offset and be cut.
  painter.drawPixmap((kPictureRoom.width() - size.width()) / 2,
                     (kPictureRoom.height() - size.height()) / 2, picture);
  painter.end();
  button->setIcon(QIcon(room));
  button->setIconSize(kPictureRoom);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFocusPolicy(Qt::StrongFocus);
  // Left edges step by 2775: a 2175-wide button plus a 600 gap, from 1357 to 4132 to 6907.
  button->setGeometry(twipsRect(left, 1560, 2175, 855));
  return button;
}

}  // namespace

MainMenu::MainMenu(const ui::AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName("MainMenu");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Seleccione una opción"));
  setFont(arialFont(8.25));
  resize(pixels(10440), pixels(4800));

  auto* description = new QLabel(
      QStringLiteral("La base de datos de iniciativas de reforma electoral federal sistematiza y "
                     "clasifica las iniciativas de ley presentadas ante el Congreso de la Unión "
                     "durante las legislaturas LVII, LVIII, LIX, LX y LXI."),
      this);
  description->setObjectName("descriptionLabel");
  description->setFont(arialFont(14.25));
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description->setGeometry(twipsRect(240, 180, 9960, 1200));

  QToolButton* searchButton = graphicalButton(
      this, "searchButton", QStringLiteral("&Buscador de Iniciativas"), magnifierPicture(), 1357);
  QToolButton* openDatabaseButton =
      graphicalButton(this, "openDatabaseButton", QStringLiteral("&Abrir base de datos"),
                      spreadsheetPicture(), 4132);
  QToolButton* exitButton =
      graphicalButton(this, "exitButton", QStringLiteral("&Salir"), exitDoorPicture(), 6907);
  connect(searchButton, &QToolButton::clicked, this, &MainMenu::openSearchWindow);
  connect(openDatabaseButton, &QToolButton::clicked, this,
          [this] { openDocument(kSpreadsheetDocument); });
  connect(exitButton, &QToolButton::clicked, this, &MainMenu::exitProgram);

  // Reads as a green underlined link, and takes the focus like any button.
  moreInformationButton = new QToolButton(this);
  moreInformationButton->setObjectName("moreInformationButton");
  moreInformationButton->setText(QStringLiteral("Información adicional"));
  moreInformationButton->setAutoRaise(true);
  moreInformationButton->setFocusPolicy(Qt::StrongFocus);
  moreInformationButton->setCursor(Qt::PointingHandCursor);
  QFont underlined = arialFont(14.25);
  underlined.setUnderline(true);
  moreInformationButton->setFont(underlined);
  QPalette green = moreInformationButton->palette();
  green.setColor(QPalette::ButtonText, QColor(0, 128, 0));
  // Both text roles are set, so the caption is green whichever one the style paints it with.
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  moreInformationButton->setPalette(green);
  moreInformationButton->setGeometry(twipsRect(3832, 2640, 2775, 360));
  connect(moreInformationButton, &QToolButton::clicked, this, &MainMenu::unfoldMoreInformation);

  moreInformationList = new QListWidget(this);
  moreInformationList->setObjectName("moreInformationList");
  moreInformationList->setFont(arialFont(11.25));
  // The list has no label of its own; this names it for a screen reader.
  moreInformationList->setAccessibleName(QStringLiteral("Información adicional"));
  moreInformationList->setSelectionMode(QAbstractItemView::SingleSelection);
  moreInformationList->resize(pixels(2535), pixels(1020));
  // Hidden, and so passed over by Tab, until the link is clicked.
  moreInformationList->hide();
  // A click opens the entry at once; the arrow keys only move through the entries, and
  // Enter or Space opens the one reached.
  connect(moreInformationList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { openInformation(item->text()); });
  moreInformationList->installEventFilter(this);

  setTabOrder(searchButton, openDatabaseButton);
  setTabOrder(openDatabaseButton, exitButton);
  setTabOrder(exitButton, moreInformationButton);
  setTabOrder(moreInformationButton, moreInformationList);
  ui::enterClicksFocusedButtons(this);
  searchButton->setFocus();

  ui::fitIntoWorkArea(this);
}

void MainMenu::openSearchWindow() {
  context_.navigator->showSearchWindow();
  close();
}

void MainMenu::exitProgram() {
  context_.navigator->unloadEntryScreen();
  close();
}

// Rebuilt in full on every click, so that it never holds an entry twice.
void MainMenu::unfoldMoreInformation() {
  QListWidget* list = moreInformationList;
  list->clear();
  const QWidget* link = moreInformationButton;
  // The list hangs just below the link, indented by a twenty-fifth of its width rounded to the
  // nearest pixel: a 185-pixel link gives 185 / 25 = 7.4, plus 0.5 is 7.9, cut to 7.
  const float offset = static_cast<float>(link->width()) / 25.0f;
  list->move(link->x() + static_cast<int>(offset + 0.5f), link->y() + link->height());
  list->addItem(QStringLiteral("Presentación"));
  list->addItem(QStringLiteral("Glosario"));
  list->addItem(QStringLiteral("Tipología de variables"));
  // Nothing starts selected; an entry opens only by a click or a key.
  list->clearSelection();
  list->show();
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the list are handled here; every other event goes on unchanged.
  if (watched == moreInformationList && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    QListWidgetItem* current = moreInformationList->currentItem();
    // With no current item the key goes on to the list as usual.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && current) {
      current->setSelected(true);  // the entry opened stays selected, as after a click
      openInformation(current->text());
      // Consumed, so the list does not act on the same key as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainMenu::openInformation(const QString& entry) {
  if (entry == QStringLiteral("Presentación")) {
    PresentationWindow presentation;
    // Returns only when the dialog closes; the menu stays open behind it.
    presentation.exec();
  } else if (entry == QStringLiteral("Glosario")) {
    openDocument(kGlossaryDocument);
  } else if (entry == QStringLiteral("Tipología de variables")) {
    openDocument(kTypologyDocument);
  }
}

// The viewer's own failure, if any, is the desktop's to show; the menu stays as it was.
void MainMenu::openDocument(const char* name) {
  context_.opener->open(context_.programFolder + name);
}

}  // namespace app
