/*
 * Builds the search window with fixed pixel geometry taken from twips, fills its criteria lists
 * from the database, and runs a search when "&Buscar" is clicked. Picking a general topic refills
 * the specific topics, and the calendar buttons fill the date fields. A search runs under a guard
 * that disables the window, with a progress dialog. The exporter writes the results to a new
 * workbook path reserved in the results folder, and removes that file when nothing was written.
 * The outcome is then reported in a message box, or the workbook is opened.
 */
#include "ui/search/form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <vector>

#include "export/results_folder.h"
#include "export/search_run.h"
#include "store/choice_lists.h"
#include "store/search_query.h"
#include "store/sentinels.h"
#include "ui/datepicker/calendar_drop_down.h"
#include "ui/messages/message_sink.h"
#include "ui/search/calendar_icon.h"
#include "ui/search/export_progress_dialog.h"

namespace ui {
namespace {

// Design geometry in twips, turned into pixels at 15 twips a pixel.
QRect twips(int left, int top, int width, int height) {
  // Each value is divided on its own with integer division, so any remainder is dropped, and the
  // right edge in pixels can land one pixel short of (left + width) / kTwipsPerPixel.
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}

QFont arial(double points, bool bold = false) {
  QFont font;
  // The second family is a fallback that Qt uses when Arial is not installed.
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Every widget these helpers make is created with `parent`, which owns and deletes it. A label
// wraps its caption and sits bottom-left unless the caller says otherwise.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignBottom) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  return label;
}

QComboBox* makeList(QWidget* parent, const char* name, bool editable, const QRect& geometry) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setGeometry(geometry);
  list->setEditable(editable);
  if (editable) {
    list->setInsertPolicy(QComboBox::NoInsert);  // typed text is a criterion, not an entry
    // An editable QComboBox gets a completer by default, and that completer would turn a typed
    // prefix into a full list entry. Removing it keeps the typed criterion exactly as typed.
    list->setCompleter(nullptr);
  }
  return list;
}

QLineEdit* makeText(QWidget* parent, const char* name, const QRect& geometry) {
  auto* text = new QLineEdit(parent);
  text->setObjectName(name);
  text->setGeometry(geometry);
  return text;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  // No button becomes the default one that Enter presses, so Enter in a text field starts nothing.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

void fillList(QComboBox* list, const std::vector<std::string>& entries) {
  // Clearing first means that filling a list again replaces its entries instead of adding to them.
  // An empty `entries` leaves the list empty.
  list->clear();
  for (const std::string& entry : entries) list->addItem(QString::fromStdString(entry));
}

// Shows the first entry; an editable list's typed text gives way to it too.
void selectFirst(QComboBox* list) { list->setCurrentIndex(0); }

// While a search runs: a busy cursor, and the window takes no input (the progress dialog
// lets events through, and a second search must not start inside the first). The focus
// comes back where it was.
class SearchInProgress {
 public:
  // The focus widget is taken before the window is disabled, because disabling moves the focus
  // away from it.
  explicit SearchInProgress(QWidget* window) : window_(window), focus_(window->focusWidget()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    window_->setEnabled(false);
  }
  ~SearchInProgress() {
    // The window is enabled again before the focus is restored, since a widget inside a disabled
    // window cannot take the focus.
    window_->setEnabled(true);
    if (focus_) focus_->setFocus();
    QGuiApplication::restoreOverrideCursor();
  }
  // Copying is deleted so that one search cannot restore the override cursor or re-enable the
  // window twice.
  SearchInProgress(const SearchInProgress&) = delete;
  SearchInProgress& operator=(const SearchInProgress&) = delete;

 private:
  QWidget* window_;
  // A QPointer becomes null if the focused widget is deleted during the search, so the destructor
  // never touches a deleted widget.
  QPointer<QWidget> focus_;
};

}  // namespace

// The controls must exist before Form_Load fills them, so createControls and setTabOrder come
// first. WA_DeleteOnClose makes close() delete the window.
Form1::Form1(const ui::AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName("Form1");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Búsqueda de iniciativas"));
  resize(11880 / kTwipsPerPixel, 7245 / kTwipsPerPixel);
  setFont(arial(8.25));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(128, 128, 128));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  // Without background filling, the grey Window colour of the palette would not be painted behind
  // the controls.
  setAutoFillBackground(true);

  // The default exporter captures `this`; it lives in a member, so it cannot outlive the window.
  // setExporter may replace it.
  exporter_ = [this](const std::string& sql, exporting::ExportProgress* progress) {
    return exportToNewWorkbook(sql, progress);
  };
  createControls();
  setTabOrder();
  Form_Load();
}

void Form1::createControls() {
  Label8 = makeLabel(this, "Label8", QStringLiteral("Fecha de presentación de la iniciativa"),
                     twips(3120, 4560, 5895, 255), Qt::AlignCenter);
  legislaturaCbo = makeList(this, "legislaturaCbo", false, twips(240, 1560, 1695, 315));
  temaGralCbo = makeList(this, "temaGralCbo", false, twips(2160, 1560, 3255, 315));
  temaEspecificoCbo = makeList(this, "temaEspecificoCbo", true, twips(5640, 1560, 5895, 315));
  instanciaCbo = makeList(this, "instanciaCbo", false, twips(120, 3000, 3375, 315));
  partidoCbo = makeList(this, "partidoCbo", false, twips(3720, 3000, 1815, 315));
  legislacionCbo = makeList(this, "legislacionCbo", true, twips(5760, 3000, 5895, 315));
  palabraTxt = makeText(this, "palabraTxt", twips(1920, 3720, 3137, 315));
  legisladorTxt = makeText(this, "legisladorTxt", twips(7560, 3720, 3017, 315));
  Text1 = makeText(this, "Text1", twips(3120, 5160, 1455, 375));
  Command1 = makeButton(this, "Command1", QString(), twips(4680, 5040, 615, 615));
  Buscar = makeButton(this, "Buscar", QStringLiteral("&Buscar"), twips(3240, 6360, 1215, 495));
  limpiarCmd = makeButton(this, "limpiarCmd", QStringLiteral("&Limpiar"), twips(4920, 6360, 1215, 495));
  Command2 = makeButton(this, "Command2", QStringLiteral("&Atras"), twips(6600, 6360, 1215, 495));
  SalirCmd = makeButton(this, "SalirCmd", QStringLiteral("&Salir"), twips(8280, 6360, 1215, 495));
  makeLabel(this, "Label1", QStringLiteral("Legislatura:"), twips(240, 1200, 1695, 315));
  makeLabel(this, "Label2", QStringLiteral("Tema general:"), twips(2160, 1200, 3255, 315));
  makeLabel(this, "Label3", QStringLiteral("Tema específico:"), twips(5640, 1200, 5895, 315));
  makeLabel(this, "Label4", QStringLiteral("Búsqueda por palabra:"), twips(120, 3720, 1740, 315),
            Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "Label5",
            QStringLiteral("Nombre del partido político que presentó la iniciativa:"),
            twips(3720, 2160, 1815, 795));
  makeLabel(this, "Label6", QStringLiteral("Tipo de instancia  u órgano que presentó la iniciativa:"),
            twips(120, 2520, 3375, 435));
  makeLabel(this, "Label7", QStringLiteral("Nombre de quien presentó la iniciativa:"),
            twips(5520, 3660, 1980, 435), Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "Label9", QStringLiteral("Legislación que se propone modificar:"),
            twips(5760, 2640, 5895, 315));
  Label10 = makeLabel(this, "Label10", QString(), twips(3360, 120, 6735, 435), Qt::AlignLeft | Qt::AlignVCenter);
  Label10->setFont(arial(14.25, true));
  makeLabel(this, "Label11", QStringLiteral("dd / mm / yyyy"), twips(3120, 4920, 1455, 240),
            Qt::AlignCenter);
  Label12 = makeLabel(this, "Label12", QString(), twips(3600, 600, 5415, 375), Qt::AlignLeft | Qt::AlignVCenter);
  Label12->setFont(arial(12, true));
  Label12->setWordWrap(false);  // its leading blanks are part of the caption
  makeLabel(this, "Label13", QStringLiteral("Desde:"), twips(2280, 5160, 780, 375),
            Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "Label14", QStringLiteral("Hasta:"), twips(6000, 5160, 780, 375),
            Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "Label15", QStringLiteral("dd / mm / yyyy"), twips(6840, 4920, 1455, 240),
            Qt::AlignCenter);
  Text2 = makeText(this, "Text2", twips(6840, 5160, 1455, 375));
  Command3 = makeButton(this, "Command3", QString(), twips(8400, 5040, 615, 615));

  // Both calendar buttons have no caption and show only the icon.
  for (QPushButton* picture : {Command1, Command3}) {
    picture->setIcon(calendarIcon());
    picture->setIconSize(QSize(32, 32));
  }

  // activated is emitted only when the user picks an entry, not on setCurrentIndex; code therefore
  // goes through selectGeneralTopic to get the same refill.
  connect(temaGralCbo, &QComboBox::activated, this, &Form1::temaGralCbo_Click);
  connect(Buscar, &QPushButton::clicked, this, &Form1::Buscar_Click);
  connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
  connect(limpiarCmd, &QPushButton::clicked, this, &Form1::limpiarCmd_Click);
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
  connect(SalirCmd, &QPushButton::clicked, this, &Form1::SalirCmd_Click);
}

void Form1::setTabOrder() {
  // The end date and its button come last, after "&Salir".
  const QWidget* order[] = {legislaturaCbo, temaGralCbo, temaEspecificoCbo, instanciaCbo,
                            partidoCbo,     legislacionCbo, palabraTxt,     legisladorTxt,
                            Text1,          Command1,       Buscar,         limpiarCmd,
                            Command2,       SalirCmd,       Text2,          Command3};
  // Each pair of neighbours is linked in turn, so the 16 widgets make 15 links that form one chain
  // in array order. The const_cast is needed because the array holds pointers to const.
  for (std::size_t k = 1; k < std::size(order); ++k)
    QWidget::setTabOrder(const_cast<QWidget*>(order[k - 1]), const_cast<QWidget*>(order[k]));
}

void Form1::Form_Load() {
  Label10->setText(QStringLiteral("Iniciativas de reforma electoral federal"));
  Label12->setText(QStringLiteral("      (legislaturas LVII, LVIII, LIX, LX y LXI)"));
  palabraTxt->setToolTip(QStringLiteral(
      "Anote la(s) palabra(s) clave que espera encontrar en la síntesis de las iniciativas de su "
      "interés."));
  legisladorTxt->setToolTip(QStringLiteral(
      "Anote el nombre completo o uno de los nombres o apellidos de la persona que presentó "
      "alguna iniciativa de reforma."));
  // The captions are set before the lists load, so the window looks complete even when loading
  // fails and shows a message.
  loadSearchLists();
}

void Form1::showEvent(QShowEvent* event) {
  // The window is centred only on its first show; later shows keep wherever the user moved it.
  // screen() can be null, hence the check.
  if (!centred_) {
    centred_ = true;
    // Subtracting the window's centre from the screen's centre gives the top-left corner. For
    // example, screen QRect(0,0,1920,1040) has centre (959,519) and window rect 800×480 has centre
    // (399,239), so the window moves to (560,280).
    if (QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
  }
  QWidget::showEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
  // Every close passes through here, the ones from "&Atras" and "&Salir" included. The navigator
  // is optional.
  if (context_.navigator) context_.navigator->unloadEntryScreen();
  event->accept();
}

void Form1::loadSearchLists() {
  clearSearchCriteria();
  fillCriteriaLists();
}

// Only the lists and the two date fields are cleared; the keyword and the name keep their text.
void Form1::clearSearchCriteria() {
  for (QComboBox* list : {legislaturaCbo, temaGralCbo, temaEspecificoCbo, instanciaCbo,
                          partidoCbo, legislacionCbo})
    list->clear();
  Text1->clear();
  Text2->clear();
}

void Form1::fillCriteriaLists() {
  store::CriteriaLists lists;
  try {
    lists = store::fillCriteriaLists(context_.dbPath());
  } catch (const std::exception& error) {
    // The window still opens, every list offering only "no restriction".
    showMessage(this, MessageIcon::Critical, QString::fromStdString(error.what()));
    // Aggregate initialization fills the members in declaration order, so the order of these
    // sentinels has to follow the declaration of store::CriteriaLists.
    lists = {{store::kAllLegislatures}, {store::kAllGeneralTopics}, {store::kAllParties},
             {store::kAllBodies},       {store::kAllLaws}};
  }
  fillList(legislaturaCbo, lists.legislaturas);
  selectFirst(legislaturaCbo);
  fillList(temaGralCbo, lists.temasGenerales);
  // The general topic goes through selectGeneralTopic, not selectFirst, so that the specific
  // topics are refilled to match it.
  selectGeneralTopic(0);
  fillList(partidoCbo, lists.partidos);
  selectFirst(partidoCbo);
  fillList(instanciaCbo, lists.instancias);
  selectFirst(instanciaCbo);
  fillList(legislacionCbo, lists.legislaciones);
  selectFirst(legislacionCbo);
  exporting::signalRunningSpreadsheet();
}

void Form1::fillSpecificTopics(const QString& generalTopic) {
  std::vector<std::string> entries;
  try {
    entries = store::fillSpecificTopics(context_.dbPath(), generalTopic.toStdString());
  } catch (const std::exception& error) {
    showMessage(this, MessageIcon::Critical, QString::fromStdString(error.what()));
    // When the query fails, the list offers only its "no restriction" sentinel.
    entries = {store::kAllSpecificTopics};
  }
  fillList(temaEspecificoCbo, entries);
  // An empty result leaves the list with nothing selected instead of an index past its end.
  if (temaEspecificoCbo->count() > 0) selectFirst(temaEspecificoCbo);
}

// Editable lists contribute whatever text is typed in them. The dates are passed through
// unchecked; exporting::runSearch judges them and answers with Kind::InvalidDate. toStdString
// converts each text to UTF-8.
store::SearchCriteria Form1::criteria() const {
  store::SearchCriteria criteria;
  criteria.legislatura = legislaturaCbo->currentText().toStdString();
  criteria.temaGeneral = temaGralCbo->currentText().toStdString();
  criteria.temaEspecifico = temaEspecificoCbo->currentText().toStdString();
  criteria.instancia = instanciaCbo->currentText().toStdString();
  criteria.partido = partidoCbo->currentText().toStdString();
  criteria.legislacion = legislacionCbo->currentText().toStdString();
  criteria.palabra = palabraTxt->text().toStdString();
  criteria.legislador = legisladorTxt->text().toStdString();
  criteria.desde = Text1->text().toStdString();
  criteria.hasta = Text2->text().toStdString();
  return criteria;
}

// Code that selects a general topic runs the selection handler, as a pick by the user does.
void Form1::selectGeneralTopic(int index) {
  temaGralCbo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, so the handler is called directly.
  temaGralCbo_Click();
}

void Form1::temaGralCbo_Click() {
  const QString topic = temaGralCbo->currentText();
  // For a real topic, the focus moves to the general list and the specific topics are queried. The
  // sentinel instead empties the specific list and shows its own sentinel as edit text, although
  // the list then holds no entries.
  if (topic != QString::fromUtf8(store::kAllGeneralTopics)) {
    temaGralCbo->setFocus();
    fillSpecificTopics(topic);
  } else {
    temaEspecificoCbo->clear();
    temaEspecificoCbo->setEditText(QString::fromUtf8(store::kAllSpecificTopics));
  }
}

void Form1::Buscar_Click() { runSearch(); }

void Form1::runSearch() {
  // The inner block ends before any message box appears. The progress dialog, declared after the
  // guard, is destroyed first, and then the guard re-enables the window, restores the focus and
  // the cursor.
  exporting::SearchOutcome outcome;
  {
    SearchInProgress busy(this);
    ExportProgressDialog progress(this);
    outcome = exporting::runSearch(criteria(), [&](const std::string& sql) {
      return exporter_(sql, &progress);
    });
  }
  const QString message = QString::fromStdString(outcome.message());
  switch (outcome.kind) {
    case exporting::SearchOutcome::Kind::InvalidDate:
      showMessage(this, MessageIcon::Critical, message);
      (outcome.invalidDate == store::InvalidDate::Hasta ? Text2 : Text1)->setFocus();
      return;
    case exporting::SearchOutcome::Kind::NoRecords:
      showMessage(this, MessageIcon::Information, message);
      return;
    case exporting::SearchOutcome::Kind::Failed:
      showMessage(this, MessageIcon::Critical,
                  message.isEmpty() ? QStringLiteral("No se pudo completar la búsqueda.") : message);
      return;
    case exporting::SearchOutcome::Kind::Written:
      break;
  }
  // All warnings share one box, one per line, and the box is shown before the workbook opens.
  if (!outcome.exported.warnings.empty()) {
    QStringList warnings;
    for (const std::string& warning : outcome.exported.warnings)
      warnings << QString::fromStdString(warning);
    showMessage(this, MessageIcon::Warning, warnings.join('\n'));
  }
  openWorkbook(outcome.exported.workbookPath);
}

exporting::ExportResult Form1::exportToNewWorkbook(const std::string& sql,
                                                   exporting::ExportProgress* progress) const {
  // An empty results folder in the context means the default folder.
  const std::string folder =
      context_.resultsFolder.empty() ? exporting::defaultResultsFolder() : context_.resultsFolder;
  std::string path;
  try {
    path = exporting::reserveNewWorkbookPath(folder);
  } catch (const std::exception& error) {
    // When no path can be reserved, the result carries only the error text, and no export starts.
    exporting::ExportResult failed;
    failed.message = error.what();
    return failed;
  }
  exporting::ExportResult result = exporting::exportSearchResults(
      sql, {context_.dbPath(), context_.programFolder, path}, progress);
  if (result.status != exporting::ExportResult::Status::Written) {
    // No workbook was written: leave no empty file behind in the results folder.
    std::error_code ignored;
    // The error_code overload does not throw, and a removal that fails is ignored.
    std::filesystem::remove(path, ignored);
  }
  return result;
}

void Form1::openWorkbook(const std::string& path) {
  // A missing opener, or one that reports failure, ends in a warning that gives the saved path, so
  // the results can still be found.
  if (context_.opener && context_.opener->open(path)) return;
  showMessage(this, MessageIcon::Warning,
              QStringLiteral("El libro con los resultados se guardó en «%1», pero no se pudo "
                             "abrir con la aplicación de hojas de cálculo.")
                  .arg(QString::fromStdString(path)));
}

void Form1::Command1_Click() {
  {
    // The drop-down is scoped so that it is gone before its date is copied on.
    CalendarDropDown form2(CalendarDropDown::Window::Form2, this);
    form2.Campo(Text1);
  }
  // The start date is copied into the end date, replacing any end date already there, so one pick
  // gives a single-day range.
  Text2->setText(Text1->text());
}

void Form1::Command3_Click() {
  {
    CalendarDropDown form5(CalendarDropDown::Window::Form5, this);
    form5.Campo(Text2);
  }
  // The end date fills the start date only when the start is empty; a start already chosen stays.
  if (Text1->text().isEmpty()) Text1->setText(Text2->text());
}

// Unlike clearSearchCriteria, this keeps the list entries and only selects each list's first entry
// again, emptying the four text fields.
void Form1::limpiarCmd_Click() {
  selectFirst(legislaturaCbo);
  selectGeneralTopic(0);  // empties the specific topics and shows their sentinel
  selectFirst(partidoCbo);
  selectFirst(instanciaCbo);
  selectFirst(legislacionCbo);
  palabraTxt->clear();
  legisladorTxt->clear();
  Text1->clear();
  Text2->clear();
}

void Form1::Command2_Click() {
  // With WA_DeleteOnClose the deletion is deferred to the event loop, so context_ can still be
  // read after close(). closeEvent has already unloaded the entry screen.
  close();
  if (context_.navigator) context_.navigator->showMainMenu();
}

void Form1::SalirCmd_Click() {
  close();
  if (context_.navigator) context_.navigator->unloadEntryScreen();
}

}  // namespace ui
