/*
 * Builds the main menu window: a description, three picture buttons for the search window, the
 * spreadsheet edition and leaving, and a green underlined label that unfolds a hidden list of
 * three documents. Each click reaches its handler through a signal connection, the label's through
 * a ClickWatch; a selection in the list either runs the presentation dialog or hands a document
 * path under the program folder to the context's opener. The description text is filled in by
 * Form_Load once the controls exist.
 */
#include "app/form3.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "app/click_watch.h"
#include "app/form4.h"
#include "app/pictures.h"
#include "app/window_geometry.h"

namespace app {
namespace {

QFont arial(double points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  return font;
}

QToolButton* graphicalButton(QWidget* parent, const char* name, const QString& caption,
                             const QPixmap& picture, int left) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setIcon(QIcon(picture));
  button->setIconSize(picture.size());
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Takes the focus by click as well as by Tab, so each button holds a place in the tab order set
  // below.
  button->setFocusPolicy(Qt::StrongFocus);
  // Every button shares this row and size; only its left edge, name, caption and picture differ.
  button->setGeometry(twipsRect(left, 1560, 2175, 855));
  return button;
}

}  // namespace

Form3::Form3(const ui::AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName("Form3");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Seleccione una opción"));
  setFont(arial(8.25));
  resize(px(10440), px(4800));

  Label1 = new QLabel(QStringLiteral("Breve descripción"), this);
  Label1->setObjectName("Label1");
  Label1->setFont(arial(14.25));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setGeometry(twipsRect(240, 180, 9960, 1200));

  Command2 = graphicalButton(this, "Command2", QStringLiteral("&Buscador de Iniciativas"),
                             magnifierPicture(), 1357);
  // Left edges step by 2775: a 2175-wide button plus a 600 gap, from 1357 to 4132 to 6907.
  Command1 = graphicalButton(this, "Command1", QStringLiteral("&Abrir base de datos"),
                             spreadsheetPicture(), 4132);
  Command3 = graphicalButton(this, "Command3", QStringLiteral("&Salir"), exitDoorPicture(), 6907);
  connect(Command2, &QToolButton::clicked, this, &Form3::Command2_Click);
  connect(Command1, &QToolButton::clicked, this, &Form3::Command1_Click);
  connect(Command3, &QToolButton::clicked, this, &Form3::Command3_Click);

  Label2 = new QLabel(QStringLiteral("Información adicional"), this);
  Label2->setObjectName("Label2");
  QFont underlined = arial(14.25);
  underlined.setUnderline(true);
  Label2->setFont(underlined);
  QPalette green = Label2->palette();
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  Label2->setPalette(green);
  Label2->setGeometry(twipsRect(3832, 2640, 2775, 360));
  connect(new ClickWatch(Label2, false), &ClickWatch::clicked, this, &Form3::Label2_Click);

  List1 = new QListWidget(this);
  List1->setObjectName("List1");
  List1->setFont(arial(11.25));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  List1->resize(px(2535), px(1020));
  // Hidden until Label2 is clicked.
  List1->hide();
  connect(List1, &QListWidget::itemSelectionChanged, this, &Form3::List1_Click);

  setTabOrder(Command2, Command1);
  setTabOrder(Command1, Command3);
  setTabOrder(Command3, List1);
  Command2->setFocus();

  Form_Load();
  centreOnScreen(this);
}

void Form3::Form_Load() {
  Label1->setText(QStringLiteral(
      "La base de datos de iniciativas de reforma electoral federal sistematiza y clasifica las "
      "iniciativas de ley presentadas ante el Congreso de la Unión durante las legislaturas "
      "LVII, LVIII, LIX, LX y LXI."));
}

void Form3::Command2_Click() {
  context_.navigator->showSearchWindow();
  close();
}

void Form3::Command1_Click() { openDocument(kSpreadsheetDocument); }

void Form3::Command3_Click() {
  context_.navigator->unloadEntryScreen();
  close();
}

// Rebuilt in full on every click, so that it never holds an entry twice.
void Form3::Label2_Click() {
  List1->clear();
  // The list hangs just below the label, indented by a twenty-fifth of its width rounded to the
  // nearest pixel: a 185-pixel label gives 185 / 25 = 7.4, plus 0.5 is 7.9, cut to 7.
  const float offset = static_cast<float>(Label2->width()) / 25.0f;
  List1->move(Label2->x() + static_cast<int>(offset + 0.5f), Label2->y() + Label2->height());
  List1->addItem(QStringLiteral("Presentación"));
  List1->addItem(QStringLiteral("Glosario"));
  List1->addItem(QStringLiteral("Tipología de variables"));
  List1->clearSelection();
  List1->show();
}

// Runs whenever the selection changes, by mouse or by the arrow keys.
void Form3::List1_Click() {
  const QList<QListWidgetItem*> selected = List1->selectedItems();
  // An emptied selection, as when the list is cleared, opens nothing.
  if (selected.isEmpty()) return;
  // Picking the entry already selected changes no selection and so opens nothing again until the
  // list is rebuilt.
  const QString entry = selected.front()->text();
  if (entry == QStringLiteral("Presentación")) {
    Form4 presentation;
    // Runs modally and returns only when the dialog closes; the menu stays open behind it.
    presentation.exec();
  } else if (entry == QStringLiteral("Glosario")) {
    openDocument(kGlossaryDocument);
  } else if (entry == QStringLiteral("Tipología de variables")) {
    openDocument(kTypologyDocument);
  }
}

// The viewer's own failure, if any, is the desktop's to show; the menu stays as it was.
void Form3::openDocument(const char* name) { context_.opener->open(context_.programFolder + name); }

}  // namespace app
