#include "ui/search/search_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <vector>

#include "export/results_folder.h"
#include "store/broad_search.h"
#include "store/entry_counts.h"
#include "store/saved_searches.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/sentinels.h"
#include "ui/common/button_keys.h"
#include "ui/common/database_choice.h"
#include "ui/common/twips.h"
#include "ui/common/user_settings.h"
#include "ui/common/window_layout.h"
#include "ui/datepicker/calendar_drop_down.h"
#include "ui/messages/message_sink.h"
#include "ui/search/accessibility.h"
#include "ui/search/calendar_icon.h"
#include "ui/search/entry_counts_view.h"
#include "ui/search/export_progress_dialog.h"
#include "ui/search/link_line.h"
#include "ui/search/match_count_text.h"
#include "ui/search/results_window.h"
#include "ui/search/understood_line.h"

namespace ui {
namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignBottom) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  return label;
}

// A list shows its whole text: closed, in a tool tip when the text does not fit; open, as wide
// as its longest entry.
void showWholeText(QComboBox* list) {
  QObject::connect(list, &QComboBox::currentTextChanged, list, [list](const QString& text) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    list->setToolTip(list->fontMetrics().horizontalAdvance(text) > field.width() ? text
                                                                                 : QString());
  });
}

void fitOpenListToEntries(QComboBox* list) {
  QAbstractItemView* view = list->view();
  const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  view->setMinimumWidth(view->sizeHintForColumn(list->modelColumn()) + scrollBar +
                        2 * view->frameWidth());
}

QComboBox* makeList(QWidget* parent, const char* name, bool editable, const QRect& geometry) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setGeometry(geometry);
  list->setEditable(editable);
  if (editable) {
    list->setInsertPolicy(QComboBox::NoInsert);  // typed text is a criterion, not an entry
    list->setCompleter(nullptr);
  }
  showWholeText(list);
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
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

void fillList(QComboBox* list, const std::vector<std::string>& entries) {
  list->clear();
  showEntryCounts(list, {});  // the numbers of the old entries
  for (const std::string& entry : entries) list->addItem(QString::fromStdString(entry));
  fitOpenListToEntries(list);
}

MessageIcon messageIcon(exporting::SearchReport::Severity severity) {
  switch (severity) {
    case exporting::SearchReport::Severity::Information:
      return MessageIcon::Information;
    case exporting::SearchReport::Severity::Warning:
      return MessageIcon::Warning;
    case exporting::SearchReport::Severity::Critical:
      break;
  }
  return MessageIcon::Critical;
}

// Shows the first entry; an editable list's typed text gives way to it too.
void selectFirst(QComboBox* list) { list->setCurrentIndex(0); }

// The count starts this long after the last change of a criterion, so that typing is not
// slowed by counts that the next key makes useless.
constexpr int kCountDelayMs = 100;
// A count that lasts longer than this says so, rather than leave the previous number.
constexpr int kCountingNoteDelayMs = 300;
// A loading that lasts longer than this is told on the count line.
constexpr int kLoadingNoteDelayMs = 2000;

// Links in a blue dark enough to read on the window's grey (4.8:1), as its black text does.
const QColor kLinkColour(0, 0, 80);

// The user's choice of the broad search, kept between runs; on until the user turns it off.
constexpr const char* kBroadSearchSetting = "busqueda/amplia";

const store::CriteriaLists kSentinelsOnly = {{store::kAllLegislatures},
                                             {store::kAllGeneralTopics},
                                             {store::kAllParties},
                                             {store::kAllBodies},
                                             {store::kAllLaws}};

}  // namespace

SearchWindow::SearchWindow(const ui::AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName("SearchWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Búsqueda de iniciativas"));
  resize(pixels(11880), pixels(7245));
  setFont(arialFont(8.25));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(128, 128, 128));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  setAutoFillBackground(true);

  countDelay = new QTimer(this);
  countDelay->setSingleShot(true);
  countDelay->setInterval(kCountDelayMs);
  connect(countDelay, &QTimer::timeout, this, &SearchWindow::countMatches);
  countingNoteDelay = new QTimer(this);
  countingNoteDelay->setSingleShot(true);
  countingNoteDelay->setInterval(kCountingNoteDelayMs);
  connect(countingNoteDelay, &QTimer::timeout, this,
          [this] { showCount(QStringLiteral("Contando…")); });
  loadingNoteDelay = new QTimer(this);
  loadingNoteDelay->setSingleShot(true);
  loadingNoteDelay->setInterval(kLoadingNoteDelayMs);
  connect(loadingNoteDelay, &QTimer::timeout, this,
          [this] { showCount(QStringLiteral("Cargando las listas…")); });
  createControls();
  setTabOrder();
  makeSearchWindowAccessible(this);
  enterClicksFocusedButtons(this);
  setCaptions();
  fitIntoWorkArea(this);
}

SearchWindow::~SearchWindow() { cancelSearch(); }

void SearchWindow::createControls() {
  makeLabel(this, "dateRangeHeading", QStringLiteral("Fecha de presentación de la iniciativa"),
            twipsRect(3120, 4560, 5895, 255), Qt::AlignCenter);
  legislaturaCbo = makeList(this, "legislaturaCbo", false, twipsRect(240, 1560, 1695, 315));
  temaGralCbo = makeList(this, "temaGralCbo", false, twipsRect(2160, 1560, 3255, 315));
  temaEspecificoCbo = makeList(this, "temaEspecificoCbo", true, twipsRect(5640, 1560, 5895, 315));
  instanciaCbo = makeList(this, "instanciaCbo", false, twipsRect(120, 3000, 3375, 315));
  partidoCbo = makeList(this, "partidoCbo", false, twipsRect(3720, 3000, 1815, 315));
  legislacionCbo = makeList(this, "legislacionCbo", true, twipsRect(5760, 3000, 5895, 315));
  palabraTxt = makeText(this, "palabraTxt", twipsRect(1920, 3720, 3137, 315));
  // Right under the keyword field, in the free band above the date range, as far as the name
  // field: room for two lines. Its links take the focus from the keyboard too, one by one.
  understoodLine = new LinkLine(
      QStringLiteral("Cada criterio entendido es un vínculo que lo vuelve a buscar como palabra."),
      this);
  understoodLine->setObjectName("understoodLine");
  understoodLine->setGeometry(twipsRect(1920, 4095, 5520, 450));
  understoodLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  understoodLine->setWordWrap(true);
  understoodLine->hide();  // until the keyword names some criterion
  // Under the name field, beside the understood line; on two lines, so that it fits the scroll
  // area of a small screen.
  broadSearchCheck = new QCheckBox(
      QStringLiteral(
          "Búsqueda a&mplia: sin distinguir acentos,\nplurales ni orden de las palabras"),
      this);
  broadSearchCheck->setObjectName("broadSearchCheck");
  broadSearchCheck->setAccessibleName(
      QStringLiteral("Búsqueda amplia: sin distinguir acentos, plurales ni orden de las palabras"));
  broadSearchCheck->setGeometry(twipsRect(7560, 4095, 4000, 450));
  broadSearchCheck->setChecked(userSettings().value(kBroadSearchSetting, true).toBool());
  broadSearchCheck->setToolTip(QStringLiteral(
      "Aplica a la palabra clave y al nombre. Las palabras pueden ir en cualquier orden y todas "
      "deben estar; \"entre comillas\" busca la frase; -palabra excluye; palabra* busca el "
      "comienzo de la palabra. Busca palabras enteras: un trozo de palabra lo encuentra la "
      "búsqueda exacta."));
  legisladorTxt = makeText(this, "legisladorTxt", twipsRect(7560, 3720, 3017, 315));
  startDateEdit = makeText(this, "startDateEdit", twipsRect(3120, 5160, 1455, 375));
  startDateCalendarButton =
      makeButton(this, "startDateCalendarButton", QString(), twipsRect(4680, 5040, 615, 615));
  searchButton =
      makeButton(this, "searchButton", QStringLiteral("&Buscar"), twipsRect(3240, 6360, 1215, 495));
  clearButton =
      makeButton(this, "clearButton", QStringLiteral("&Limpiar"), twipsRect(4920, 6360, 1215, 495));
  backButton =
      makeButton(this, "backButton", QStringLiteral("&Atras"), twipsRect(6600, 6360, 1215, 495));
  exitButton =
      makeButton(this, "exitButton", QStringLiteral("&Salir"), twipsRect(8280, 6360, 1215, 495));
  makeLabel(this, "legislaturaLabel", QStringLiteral("Legislatura:"),
            twipsRect(240, 1200, 1695, 315));
  makeLabel(this, "temaGralLabel", QStringLiteral("Tema general:"),
            twipsRect(2160, 1200, 3255, 315));
  makeLabel(this, "temaEspecificoLabel", QStringLiteral("Tema específico:"),
            twipsRect(5640, 1200, 5895, 315));
  makeLabel(this, "palabraLabel", QStringLiteral("Búsqueda por palabra:"),
            twipsRect(120, 3720, 1740, 315), Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "partidoLabel",
            QStringLiteral("Nombre del partido político que presentó la iniciativa:"),
            twipsRect(3720, 2160, 1815, 795));
  makeLabel(this, "instanciaLabel",
            QStringLiteral("Tipo de instancia  u órgano que presentó la iniciativa:"),
            twipsRect(120, 2520, 3375, 435));
  makeLabel(this, "legisladorLabel", QStringLiteral("Nombre de quien presentó la iniciativa:"),
            twipsRect(5520, 3660, 1980, 435), Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "legislacionLabel", QStringLiteral("Legislación que se propone modificar:"),
            twipsRect(5760, 2640, 5895, 315));
  titleLabel = makeLabel(this, "titleLabel", QString(), twipsRect(3360, 120, 6735, 435),
                         Qt::AlignLeft | Qt::AlignVCenter);
  titleLabel->setFont(arialFont(14.25, true));
  makeLabel(this, "startDateHint", QStringLiteral("dd / mm / yyyy"),
            twipsRect(3120, 4920, 1455, 240), Qt::AlignCenter);
  subtitleLabel = makeLabel(this, "subtitleLabel", QString(), twipsRect(3600, 600, 5415, 375),
                            Qt::AlignLeft | Qt::AlignVCenter);
  subtitleLabel->setFont(arialFont(12, true));
  subtitleLabel->setWordWrap(false);  // its leading blanks are part of the caption
  makeLabel(this, "startDateLabel", QStringLiteral("Desde:"), twipsRect(2280, 5160, 780, 375),
            Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "endDateLabel", QStringLiteral("Hasta:"), twipsRect(6000, 5160, 780, 375),
            Qt::AlignRight | Qt::AlignVCenter);
  makeLabel(this, "endDateHint", QStringLiteral("dd / mm / yyyy"), twipsRect(6840, 4920, 1455, 240),
            Qt::AlignCenter);
  endDateEdit = makeText(this, "endDateEdit", twipsRect(6840, 5160, 1455, 375));
  endDateCalendarButton =
      makeButton(this, "endDateCalendarButton", QString(), twipsRect(8400, 5040, 615, 615));
  resultsNote = makeLabel(this, "resultsNote", QString(), twipsRect(120, 6915, 9000, 285),
                          Qt::AlignLeft | Qt::AlignVCenter);
  resultsNote->setWordWrap(false);
  openResultsFolderButton =
      makeButton(this, "openResultsFolderButton", QStringLiteral("Abrir la &carpeta"),
                 twipsRect(9240, 6885, 2400, 330));

  matchCountNote = makeLabel(this, "matchCountNote", QString(), twipsRect(120, 5820, 9240, 285),
                             Qt::AlignCenter);
  viewListButton = makeButton(this, "viewListButton", QStringLiteral("&Ver la lista"),
                              twipsRect(9480, 5790, 2160, 345));
  viewListButton->setToolTip(QStringLiteral("Muestra en una lista las iniciativas que coinciden"));
  // Above the lists, under the subtitle: the database searched, another chosen from its menu.
  databaseButton = new QToolButton(this);
  databaseButton->setObjectName("databaseButton");
  databaseButton->setPopupMode(QToolButton::InstantPopup);
  databaseButton->setGeometry(twipsRect(9000, 600, 2640, 345));
  databaseButton->setFocusPolicy(Qt::StrongFocus);
  databaseButton->setMenu(new QMenu(databaseButton));
  connect(databaseButton->menu(), &QMenu::aboutToShow, this, &SearchWindow::fillDatabaseMenu);
  const QString searched = QString::fromStdString(context_.dbPath());
  const QString caption = QStringLiteral("Base de &datos: ");
  databaseButton->setText(
      caption + databaseButton->fontMetrics().elidedText(
                    QFileInfo(searched).fileName(), Qt::ElideMiddle,
                    databaseButton->width() - databaseButton->fontMetrics().horizontalAdvance(
                                                  caption + QStringLiteral("▼  "))));
  databaseButton->setToolTip(QStringLiteral("Se busca en «%1»").arg(searched));
  databaseButton->setAccessibleName(QStringLiteral("Base de datos: ") +
                                    QFileInfo(searched).fileName());
  // Beside it on the left: the searches kept from one run to the next.
  searchesButton = new QToolButton(this);
  searchesButton->setObjectName("searchesButton");
  searchesButton->setText(QStringLiteral("Búsquedas &guardadas"));
  searchesButton->setPopupMode(QToolButton::InstantPopup);
  searchesButton->setGeometry(twipsRect(240, 600, 2400, 345));
  searchesButton->setFocusPolicy(Qt::StrongFocus);
  searchesButton->setMenu(new QMenu(searchesButton));
  connect(searchesButton->menu(), &QMenu::aboutToShow, this, &SearchWindow::fillSearchesMenu);
  matchCountNote->setWordWrap(false);
  matchCountNote->setFont(arialFont(8.25, true));

  for (QPushButton* picture : {startDateCalendarButton, endDateCalendarButton}) {
    picture->setIcon(calendarIcon());
    picture->setIconSize(QSize(32, 32));
  }

  connect(temaGralCbo, &QComboBox::activated, this, &SearchWindow::onGeneralTopicChosen);
  connect(searchButton, &QPushButton::clicked, this, &SearchWindow::search);
  connect(startDateCalendarButton, &QPushButton::clicked, this, &SearchWindow::chooseStartDate);
  connect(endDateCalendarButton, &QPushButton::clicked, this, &SearchWindow::chooseEndDate);
  connect(clearButton, &QPushButton::clicked, this, &SearchWindow::resetCriteria);
  connect(backButton, &QPushButton::clicked, this, &SearchWindow::goBack);
  connect(exitButton, &QPushButton::clicked, this, &SearchWindow::exitProgram);
  connect(openResultsFolderButton, &QPushButton::clicked, this, &SearchWindow::openResultsFolder);
  connect(broadSearchCheck, &QCheckBox::toggled, this, &SearchWindow::onBroadSearchToggled);
  connect(viewListButton, &QPushButton::clicked, this, &SearchWindow::showResultsList);
  connect(understoodLine, &QLabel::linkActivated, this, &SearchWindow::searchCriterionAsWords);

  // Every change of a criterion, typed or picked, counts again; meanwhile no number of the
  // criteria before it is shown.
  const auto criteriaChanged = [this] {
    forgetCounts();
    countDelay->start();
  };
  for (QComboBox* list :
       {legislaturaCbo, temaGralCbo, temaEspecificoCbo, instanciaCbo, partidoCbo, legislacionCbo}) {
    connect(list, &QComboBox::currentTextChanged, this, criteriaChanged);
    letListShowEntryCounts(list);
  }
  for (QLineEdit* text : {palabraTxt, legisladorTxt, startDateEdit, endDateEdit})
    connect(text, &QLineEdit::textChanged, this, criteriaChanged);
}

void SearchWindow::setTabOrder() {
  // The end date and its button come after "&Salir"; the controls added to the designed ones
  // (the broad search box, «Ver la lista») come last. The understood line, while shown, follows
  // the keyword.
  const QWidget* order[] = {legislaturaCbo,
                            temaGralCbo,
                            temaEspecificoCbo,
                            instanciaCbo,
                            partidoCbo,
                            legislacionCbo,
                            palabraTxt,
                            understoodLine,
                            legisladorTxt,
                            startDateEdit,
                            startDateCalendarButton,
                            searchButton,
                            clearButton,
                            backButton,
                            exitButton,
                            endDateEdit,
                            endDateCalendarButton,
                            openResultsFolderButton,
                            broadSearchCheck,
                            viewListButton,
                            searchesButton,
                            databaseButton};
  for (std::size_t k = 1; k < std::size(order); ++k)
    QWidget::setTabOrder(const_cast<QWidget*>(order[k - 1]), const_cast<QWidget*>(order[k]));
}

void SearchWindow::setCaptions() {
  titleLabel->setText(QStringLiteral("Iniciativas de reforma electoral federal"));
  subtitleLabel->setText(QStringLiteral("      (legislaturas LVII, LVIII, LIX, LX y LXI)"));
  palabraTxt->setToolTip(QStringLiteral(
      "Anote la(s) palabra(s) clave que espera encontrar en la síntesis de las iniciativas de su "
      "interés."));
  legisladorTxt->setToolTip(QStringLiteral(
      "Anote el nombre completo o uno de los nombres o apellidos de la persona que presentó "
      "alguna iniciativa de reforma."));
  loadSearchLists();
  tellWhereResultsGo(QStringLiteral("Los libros de resultados se guardan en «%1»."),
                     resultsFolder());
}

std::string SearchWindow::resultsFolder() const {
  return context_.resultsFolder.empty() ? exporting::defaultResultsFolder()
                                        : context_.resultsFolder;
}

void SearchWindow::tellWhereResultsGo(const QString& sentence, const std::string& path) {
  const QString text = sentence.arg(QString::fromStdString(path));
  resultsNote->setText(
      resultsNote->fontMetrics().elidedText(text, Qt::ElideMiddle, resultsNote->width()));
  resultsNote->setToolTip(text);
}

void SearchWindow::openResultsFolder() {
  const std::string folder = resultsFolder();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);  // the first search has not made it yet
  if (context_.opener && context_.opener->open(folder)) return;
  showMessage(this, MessageIcon::Warning,
              QStringLiteral("No se pudo abrir la carpeta de resultados «%1».")
                  .arg(QString::fromStdString(folder)));
}

void SearchWindow::closeEvent(QCloseEvent* event) {
  cancelDatabaseWork();
  if (databaseCheckJob_.running()) {  // a database chosen is no longer read
    databaseCheckJob_.cancel();
    QGuiApplication::restoreOverrideCursor();
  }
  if (context_.navigator) context_.navigator->unloadEntryScreen();
  event->accept();
}

void SearchWindow::loadSearchLists() {
  clearSearchCriteria();
  fillCriteriaLists();
}

void SearchWindow::clearSearchCriteria() {
  for (QComboBox* list :
       {legislaturaCbo, temaGralCbo, temaEspecificoCbo, instanciaCbo, partidoCbo, legislacionCbo})
    list->clear();
  startDateEdit->clear();
  endDateEdit->clear();
}

void SearchWindow::fillCriteriaLists() {
  const std::string dbPath = context_.dbPath();
  criteriaListsJob_.start(
      [this, dbPath](database::QueryWatch* watch) -> BackgroundJob::Delivery {
        return
            [this, lists = store::fillCriteriaLists(dbPath, watch)] { showCriteriaLists(lists); };
      },
      [this](const QString& message) {
        // The window still works, every list offering only "no restriction".
        showMessage(this, MessageIcon::Critical, message);
        showCriteriaLists(kSentinelsOnly);
      });
  if (!focusBeforeLoading_) focusBeforeLoading_ = focusWidget() ? focusWidget() : legislaturaCbo;
  loadingNoteDelay->start();
  showCriteriaLists(kSentinelsOnly);  // until the entries arrive
}

void SearchWindow::showCriteriaLists(const store::CriteriaLists& lists) {
  fillList(legislaturaCbo, lists.legislaturas);
  selectFirst(legislaturaCbo);
  fillList(temaGralCbo, lists.temasGenerales);
  selectGeneralTopic(0);
  fillList(partidoCbo, lists.partidos);
  selectFirst(partidoCbo);
  fillList(instanciaCbo, lists.instancias);
  selectFirst(instanciaCbo);
  fillList(legislacionCbo, lists.legislaciones);
  selectFirst(legislacionCbo);
  showLoadingState();
}

void SearchWindow::fillSpecificTopics(const QString& generalTopic) {
  const std::string dbPath = context_.dbPath();
  specificTopicsJob_.start(
      [this, dbPath,
       topic = generalTopic.toStdString()](database::QueryWatch* watch) -> BackgroundJob::Delivery {
        return [this, entries = store::fillSpecificTopics(dbPath, topic, watch)] {
          showSpecificTopics(entries);
        };
      },
      [this](const QString& message) {
        showMessage(this, MessageIcon::Critical, message);
        showSpecificTopics({store::kAllSpecificTopics});
      });
  showSpecificTopics({store::kAllSpecificTopics});  // until the entries arrive
}

void SearchWindow::showSpecificTopics(const std::vector<std::string>& entries) {
  fillList(temaEspecificoCbo, entries);
  if (temaEspecificoCbo->count() > 0) selectFirst(temaEspecificoCbo);
  // A search shown asked for one of these: its entry, or the text as it was typed.
  if (!pendingSpecificTopic_.isEmpty() && !specificTopicsJob_.running()) {
    const int entry = temaEspecificoCbo->findText(pendingSpecificTopic_, Qt::MatchExactly);
    if (entry >= 0)
      temaEspecificoCbo->setCurrentIndex(entry);
    else
      temaEspecificoCbo->setEditText(pendingSpecificTopic_);
    pendingSpecificTopic_.clear();
  }
  showLoadingState();
}

// Lists that are being read wait disabled, and so does "&Buscar". Once everything is there
// the count follows, and the focus goes back where the loading found it.
void SearchWindow::showLoadingState() {
  const bool criteriaLoading = criteriaListsJob_.running();
  for (QComboBox* list : {legislaturaCbo, temaGralCbo, instanciaCbo, partidoCbo, legislacionCbo})
    list->setEnabled(!criteriaLoading);
  temaEspecificoCbo->setEnabled(!criteriaLoading && !specificTopicsJob_.running());
  searchButton->setEnabled(!listsLoading());
  viewListButton->setEnabled(!listsLoading());
  if (criteriaLoading) return;
  loadingNoteDelay->stop();
  if (focusBeforeLoading_) {
    // Unless the user has moved on meanwhile (the lists were out of reach).
    QWidget* focus = focusWidget();
    if (!focus || (focus == palabraTxt && palabraTxt->text().isEmpty()))
      focusBeforeLoading_->setFocus();
    focusBeforeLoading_ = nullptr;
  }
  if (!listsLoading()) countMatches();
}

// Writes the broad search's index for the database, unless it is kept already, and reads the
// words that name criteria in a broad keyword, once: the window searches one database. It
// starts once the first count line and the entries' numbers are on view, so that on a first
// opening they do not share the processor with the index (and an Access file's copy, which the
// index is made from).
// Meanwhile, and if the index cannot be kept, broad counts and searches read the texts
// themselves; until the words arrive, plans take none of them as criteria.
void SearchWindow::prepareBroadSearch() {
  if (vocabulary_ || broadSearchJob_.running()) return;
  const std::string dbPath = context_.dbPath();
  broadSearchJob_.start([this, dbPath](database::QueryWatch* watch) -> BackgroundJob::Delivery {
    try {
      auto vocabulary = std::make_shared<const store::QuestionVocabulary>(
          store::readQuestionVocabulary(dbPath, watch));
      return [this, vocabulary] { useQuestionVocabulary(vocabulary); };
    } catch (const std::exception&) {
      return {};  // nothing to tell: the searches say what is wrong with the database
    }
  });
}

// A broad keyword already counted without the vocabulary is counted again with it.
void SearchWindow::useQuestionVocabulary(
    std::shared_ptr<const store::QuestionVocabulary> vocabulary) {
  vocabulary_ = std::move(vocabulary);
  if (const store::SearchCriteria current = criteria();
      current.amplia && !current.palabra.empty()) {
    forgetCounts();
    countMatches();
  }
}

void SearchWindow::onBroadSearchToggled(bool on) {
  userSettings().setValue(kBroadSearchSetting, on);
  countDelay->start();
}

void SearchWindow::cancelDatabaseWork() {
  broadSearchJob_.cancel();
  criteriaListsJob_.cancel();
  specificTopicsJob_.cancel();
  countJob_.cancel();
  entryCountsJob_.cancel();
  cancelSearch();
  countDelay->stop();
  countingNoteDelay->stop();
  loadingNoteDelay->stop();
}

// Counts with the very query that "&Buscar" would run; dates that stop a search are told
// instead, with the search's own message. When the exact search finds nothing, the line tells
// what the broad one would find.
void SearchWindow::countMatches() {
  if (listsLoading()) return;  // the end of the loading counts
  countDelay->stop();          // this count reads every change so far
  const auto plan = std::make_shared<const store::SearchPlan>(criteria(), store::SearchOrder::Usual,
                                                              vocabulary_.get());
  showUnderstood(*plan);
  if (!plan->accepted()) {
    countJob_.cancel();
    countingNoteDelay->stop();
    showCount(QString::fromStdString(plan->dateMessage));
    countEntries(plan);  // no numbers for dates that stop a search
    return;
  }
  // The same criteria searched broadly, told when the exact search finds nothing.
  std::shared_ptr<const store::SearchPlan> broadPlan;
  if (store::SearchCriteria broad = plan->criteria();
      !broad.amplia && (!broad.palabra.empty() || !broad.legislador.empty())) {
    broad.amplia = true;
    broadPlan = std::make_shared<const store::SearchPlan>(broad, store::SearchOrder::Usual,
                                                          vocabulary_.get());
  }
  const std::string dbPath = context_.dbPath();
  countJob_.start(
      [this, dbPath, plan, broadPlan](database::QueryWatch* watch) -> BackgroundJob::Delivery {
        const store::SearchCount count = store::countSearchResults(dbPath, *plan, watch);
        const long long broadCount =
            count.initiatives == 0 && broadPlan
                ? store::countSearchResults(dbPath, *broadPlan, watch).initiatives
                : 0;
        return [this, plan, count, broadCount] {
          countingNoteDelay->stop();
          showCount(broadCount > 0 ? onlyBroadCountText(broadCount) : matchCountText(count));
          countEntries(plan);
        };
      },
      [this, plan](const QString& detail) {
        countingNoteDelay->stop();
        showCount(QStringLiteral("No se pudieron contar las iniciativas."), detail);
        countEntries(plan);
      });
  if (!countingNoteDelay->isActive()) countingNoteDelay->start();
  // The entries' numbers wait for the count line: on a large file the two walks would share the
  // processor, and the line is what the user reads first. A newer count cancels this one, and
  // with it the numbers that would have followed.
  entryCountsJob_.cancel();
}

// Stops the counts under way and hides the entries' numbers: they belong to other criteria.
void SearchWindow::forgetCounts() {
  countJob_.cancel();
  entryCountsJob_.cancel();
  for (QComboBox* list :
       {legislaturaCbo, temaGralCbo, temaEspecificoCbo, instanciaCbo, partidoCbo, legislacionCbo})
    showEntryCounts(list, {});
}

// The numbers beside the entries of the six lists, in one pass; the pass of an older change
// is stopped. The entries' own texts go to the query, never what the open list shows.
void SearchWindow::countEntries(std::shared_ptr<const store::SearchPlan> plan) {
  const auto entriesOf = [](const QComboBox* list) {
    std::vector<std::string> entries;
    for (int k = 0; k < list->count(); ++k) entries.push_back(list->itemText(k).toStdString());
    return entries;
  };
  store::ListEntries entries;
  entries.lists = {entriesOf(legislaturaCbo), entriesOf(temaGralCbo), entriesOf(partidoCbo),
                   entriesOf(instanciaCbo), entriesOf(legislacionCbo)};
  entries.temasEspecificos = entriesOf(temaEspecificoCbo);
  const std::string dbPath = context_.dbPath();
  entryCountsJob_.start(
      [this, dbPath, plan, entries](database::QueryWatch* watch) -> BackgroundJob::Delivery {
        try {
          return [this, counts = store::countEntries(dbPath, *plan, entries, watch)] {
            const std::pair<QComboBox*, const std::vector<long long>*> shown[] = {
                {legislaturaCbo, &counts.legislaturas},
                {temaGralCbo, &counts.temasGenerales},
                {temaEspecificoCbo, &counts.temasEspecificos},
                {instanciaCbo, &counts.instancias},
                {partidoCbo, &counts.partidos},
                {legislacionCbo, &counts.legislaciones}};
            for (const auto& [list, numbers] : shown) {
              showEntryCounts(list, *numbers);
              fitOpenListToEntries(list);
            }
            prepareBroadSearch();
          };
        } catch (const std::exception&) {
          // The lists simply show no numbers; the count line tells a failing database.
          return [this] { prepareBroadSearch(); };
        }
      });
}

// The line under the keyword box, while the broad keyword names some criterion. A line that
// stays the same keeps the link the keyboard is on. One longer than its two lines ends with «…»
// where the criteria that do not fit would be, and shows whole in its tool tip.
void SearchWindow::showUnderstood(const store::SearchPlan& plan) {
  const QString explanation = QString::fromStdString(plan.explanation());
  store::UnderstoodQuestion understood =
      explanation.isEmpty() ? store::UnderstoodQuestion{} : plan.understood();
  const QString corrections =
      explanation.isEmpty() ? QString() : QString::fromStdString(plan.correctionsText());
  understoodKeyword_ = palabraTxt->text();
  if (understood.criteria == understood_.criteria && understood.words == understood_.words &&
      corrections == understoodCorrections_)
    return;
  understood_ = std::move(understood);
  understoodCorrections_ = corrections;
  const std::size_t allParts = understood_.criteria.size() + (understood_.words.empty() ? 0 : 1);
  std::size_t parts = allParts;
  understoodLine->setText(understoodLineHtml(understood_, kLinkColour, parts, corrections));
  while (parts > 1 &&
         understoodLine->heightForWidth(understoodLine->width()) > understoodLine->height())
    understoodLine->setText(understoodLineHtml(understood_, kLinkColour, --parts, corrections));
  const QString hint = QStringLiteral("Un clic en un criterio entendido lo busca como palabra");
  understoodLine->setToolTip(parts == allParts ? hint : explanation + QStringLiteral("\n") + hint);
  understoodLine->setAccessibleName(explanation);
  const bool shown = !understood_.criteria.empty() || !corrections.isEmpty();
  const bool leavingFocus = !shown && understoodLine->hasFocus();
  understoodLine->setVisible(shown);
  if (leavingFocus) palabraTxt->setFocus();
}

// A link of the understood line takes its criterion back: its words go between double quotes in
// the keyword box, which the question reader never takes as a criterion, and the change counts
// again. A line left behind by typing since does nothing.
void SearchWindow::searchCriterionAsWords(const QString& link) {
  bool isNumber = false;
  const int k = link.toInt(&isNumber);
  if (!isNumber || k < 0 || k >= static_cast<int>(understood_.criteria.size()) || !vocabulary_ ||
      palabraTxt->text() != understoodKeyword_)
    return;
  const std::string keyword = palabraTxt->text().toStdString();
  palabraTxt->setText(QString::fromStdString(keywordWithCriterionQuoted(
      keyword, understood_.criteria[static_cast<std::size_t>(k)], *vocabulary_)));
}

void SearchWindow::showCount(const QString& text, const QString& detail) {
  matchCountNote->setText(text);
  matchCountNote->setToolTip(detail);
}

store::SearchCriteria SearchWindow::criteria() const {
  store::SearchCriteria criteria;
  criteria.legislatura = legislaturaCbo->currentText().toStdString();
  criteria.temaGeneral = temaGralCbo->currentText().toStdString();
  criteria.temaEspecifico = temaEspecificoCbo->currentText().toStdString();
  criteria.instancia = instanciaCbo->currentText().toStdString();
  criteria.partido = partidoCbo->currentText().toStdString();
  criteria.legislacion = legislacionCbo->currentText().toStdString();
  criteria.palabra = palabraTxt->text().toStdString();
  criteria.legislador = legisladorTxt->text().toStdString();
  criteria.desde = startDateEdit->text().toStdString();
  criteria.hasta = endDateEdit->text().toStdString();
  criteria.amplia = broadSearchCheck->isChecked();
  return criteria;
}

// Code that selects a general topic runs the selection handler, as a pick by the user does.
void SearchWindow::selectGeneralTopic(int index) {
  temaGralCbo->setCurrentIndex(index);
  onGeneralTopicChosen();
}

void SearchWindow::onGeneralTopicChosen() {
  const QString topic = temaGralCbo->currentText();
  if (topic != QString::fromUtf8(store::kAllGeneralTopics)) {
    temaGralCbo->setFocus();
    fillSpecificTopics(topic);
  } else {
    specificTopicsJob_.cancel();
    temaEspecificoCbo->clear();
    temaEspecificoCbo->setEditText(QString::fromUtf8(store::kAllSpecificTopics));
    showLoadingState();
  }
}

// The search runs as a job, as the lists and the count do; the window waits disabled, so that
// no second search starts inside the first, and comes back when the outcome arrives or the
// user cancels.
void SearchWindow::search() {
  store::rememberRecentSearch(criteria());
  exportSearch(criteria(), vocabulary_);
}

void SearchWindow::showSearch(const store::SearchCriteria& shown) {
  QStringList missing;
  const auto choose = [&](QComboBox* list, const std::string& value, const char* what) {
    const QString text = QString::fromStdString(value);
    const int entry = list->findText(text, Qt::MatchExactly);
    if (entry >= 0) {
      list->setCurrentIndex(entry);
      return true;
    }
    missing << QString::fromUtf8(what) + QStringLiteral(" «") + text + QStringLiteral("»");
    if (list->isEditable())
      list->setEditText(text);  // a text typed into the list searches as typed
    else
      list->setCurrentIndex(0);
    return false;
  };
  choose(legislaturaCbo, shown.legislatura, "la legislatura");
  pendingSpecificTopic_.clear();
  if (choose(temaGralCbo, shown.temaGeneral, "el tema general")) {
    if (shown.temaEspecifico != store::kAllSpecificTopics)
      pendingSpecificTopic_ = QString::fromStdString(shown.temaEspecifico);
    onGeneralTopicChosen();
  }
  choose(instanciaCbo, shown.instancia, "la instancia");
  choose(partidoCbo, shown.partido, "el partido");
  choose(legislacionCbo, shown.legislacion, "la legislación");
  palabraTxt->setText(QString::fromStdString(shown.palabra));
  legisladorTxt->setText(QString::fromStdString(shown.legislador));
  startDateEdit->setText(QString::fromStdString(shown.desde));
  endDateEdit->setText(QString::fromStdString(shown.hasta));
  broadSearchCheck->setChecked(shown.amplia);
  if (!missing.isEmpty())
    showMessage(this, MessageIcon::Warning,
                QStringLiteral("Esta base no tiene %1: se busca sin %2.")
                    .arg(missing.join(QStringLiteral(", ")),
                         missing.size() == 1 ? QStringLiteral("ese criterio")
                                             : QStringLiteral("esos criterios")));
}

bool SearchWindow::saveSearchAs(const QString& name) {
  try {
    store::saveSearch(name.toStdString(), criteria());
    return true;
  } catch (const std::exception& error) {
    showMessage(
        this, MessageIcon::Critical,
        QStringLiteral("No se pudo guardar la búsqueda: ") + QString::fromUtf8(error.what()));
    return false;
  }
}

void SearchWindow::fillSearchesMenu() {
  QMenu* menu = searchesButton->menu();
  menu->clear();
  connect(menu->addAction(QStringLiteral("&Guardar búsqueda…")), &QAction::triggered, this, [this] {
    bool given = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Guardar búsqueda"), QStringLiteral("Nombre de la búsqueda:"),
        QLineEdit::Normal, QString::fromStdString(store::searchLabel(criteria())), &given);
    if (given) saveSearchAs(name);
  });
  const std::vector<std::string> saved = store::savedSearchNames();
  if (!saved.empty()) menu->addSection(QStringLiteral("Guardadas"));
  for (const std::string& name : saved)
    connect(menu->addAction(QString::fromStdString(name)), &QAction::triggered, this, [this, name] {
      if (const auto found = store::savedSearch(name)) showSearch(*found);
    });
  QMenu* recent = menu->addMenu(QStringLiteral("&Recientes"));
  for (const store::SearchCriteria& made : store::recentSearches())
    connect(recent->addAction(QString::fromStdString(store::searchLabel(made))),
            &QAction::triggered, this, [this, made] { showSearch(made); });
  recent->setEnabled(!recent->isEmpty());
  QMenu* rename = menu->addMenu(QStringLiteral("Re&nombrar"));
  QMenu* remove = menu->addMenu(QStringLiteral("&Borrar"));
  for (const std::string& name : saved) {
    const QString shownName = QString::fromStdString(name);
    connect(rename->addAction(shownName), &QAction::triggered, this, [this, name, shownName] {
      bool given = false;
      const QString newName = QInputDialog::getText(this, QStringLiteral("Renombrar búsqueda"),
                                                    QStringLiteral("Nuevo nombre:"),
                                                    QLineEdit::Normal, shownName, &given);
      if (given && !store::renameSavedSearch(name, newName.toStdString()))
        showMessage(this, MessageIcon::Warning,
                    QStringLiteral("No se pudo renombrar «%1» como «%2»: ya hay una búsqueda con "
                                   "ese nombre, o el nombre no sirve.")
                        .arg(shownName, newName));
    });
    connect(remove->addAction(shownName), &QAction::triggered, this,
            [name] { store::deleteSavedSearch(name); });
  }
  rename->setEnabled(!saved.empty());
  remove->setEnabled(!saved.empty());
}

void SearchWindow::fillDatabaseMenu() {
  QMenu* menu = databaseButton->menu();
  menu->clear();
  connect(menu->addAction(QStringLiteral("&Elegir base de datos…")), &QAction::triggered, this,
          &SearchWindow::chooseDatabase);
  menu->addSeparator();
  const std::string current = context_.databaseOverride;
  for (const std::string& path : recentDatabases()) {
    const QString file = QString::fromStdString(path);
    QAction* recent = menu->addAction(QFileInfo(file).fileName());
    recent->setToolTip(file);
    recent->setStatusTip(file);
    recent->setCheckable(true);
    recent->setChecked(path == current);
    connect(recent, &QAction::triggered, this, [this, path] { useDatabase(path); });
  }
  QAction* own = menu->addAction(QStringLiteral("Base de datos del &programa"));
  own->setCheckable(true);
  own->setChecked(current.empty());
  connect(own, &QAction::triggered, this, [this] { useDatabase({}); });
}

void SearchWindow::chooseDatabase() {
  const QString chosen = QFileDialog::getOpenFileName(
      this, QStringLiteral("Elegir base de datos"),
      QFileInfo(QString::fromStdString(context_.dbPath())).absolutePath(),
      QStringLiteral("Bases de datos (*.mdb *.accdb *.sqlite *.sqlite3 *.db);;Todos los archivos "
                     "(*)"));
  if (!chosen.isEmpty()) useDatabase(chosen.toStdString());
}

// The database is read (its lists) before it replaces the current one: a file that is not a
// readable database is told and changes nothing.
void SearchWindow::useDatabase(const std::string& path) {
  const std::string target = path.empty() ? store::databasePathIn(context_.programFolder) : path;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  databaseCheckJob_.start(
      [this, path, target](database::QueryWatch* watch) -> BackgroundJob::Delivery {
        store::fillCriteriaLists(target, watch);
        return [this, path] {
          QGuiApplication::restoreOverrideCursor();
          if (!context_.navigator) return;
          context_.navigator->useDatabase(path);
          close();
        };
      },
      [this](const QString& message) {
        QGuiApplication::restoreOverrideCursor();
        showMessage(this, MessageIcon::Critical, message);
      });
}

// The results list of the criteria as they stand, in its own window: the search window keeps
// its designed size and controls, and the list can take the whole screen. Opened again, the
// same window lists the new criteria.
void SearchWindow::showResultsList() {
  const store::SearchCriteria current = criteria();
  store::rememberRecentSearch(current);
  if (const store::SearchPlan plan(current); !plan.accepted()) {
    showMessage(this, MessageIcon::Warning, QString::fromStdString(plan.dateMessage));
    (plan.invalidDate == store::InvalidDate::Hasta ? endDateEdit : startDateEdit)->setFocus();
    return;
  }
  auto* list = qobject_cast<ResultsWindow*>(resultsWindow_.data());
  if (!list) {
    list = new ResultsWindow(
        context_,
        [this](const store::SearchCriteria& listed,
               std::shared_ptr<const store::QuestionVocabulary> vocabulary) {
          exportSearch(listed, std::move(vocabulary));
        },
        this);
    resultsWindow_ = list;
  }
  list->showResults(current, vocabulary_);
  list->show();
  list->raise();
  list->activateWindow();
}

// The workbook of the records that `chosen` find: "&Buscar" with the window's criteria, the
// results list with those it lists. A broad search writes its records by relevance, as the
// results list shows them and as the command line that the workbook records finds them.
void SearchWindow::exportSearch(const store::SearchCriteria& chosen,
                                std::shared_ptr<const store::QuestionVocabulary> vocabulary) {
  if (searching_) return;  // a click while a search runs or its workbook is being opened
  searching_ = true;
  const exporting::Exporter exporter = exporter_ ? exporter_ : workbookExporter();
  const store::SearchOrder order =
      chosen.amplia ? store::SearchOrder::Relevance : store::SearchOrder::Usual;
  showSearchRunning();
  searchJob_.start([this, exporter, chosen, order, vocabulary, dbPath = context_.dbPath(),
                    dialog = QPointer(searchProgress_.get())](
                       database::QueryWatch* watch) -> BackgroundJob::Delivery {
    QueuedExportProgress progress(watch, dialog);
    // The records are counted first, so that the dialog measures the writing from the start.
    const exporting::Exporter countThenExport = [&](const store::SearchPlan& plan,
                                                    exporting::ExportProgress* reports) {
      progress.countRecords(dbPath, plan);
      return exporter(plan, reports);
    };
    return [this, outcome = exporting::runSearch(chosen, countThenExport, &progress, order,
                                                 vocabulary.get())] {
      endSearchRunning();
      tellOutcome(outcome);
      searching_ = false;
    };
  });
}

// The workbook in the results folder, with the paths of this moment (the worker may not ask
// the window for them); it records the criteria it was searched with.
exporting::Exporter SearchWindow::workbookExporter() const {
  return [folder = resultsFolder(), dbPath = context_.dbPath(),
          programFolder = context_.programFolder](const store::SearchPlan& plan,
                                                  exporting::ExportProgress* progress) {
    return exporting::exportToNewWorkbook(plan.sql(), folder, dbPath, programFolder, progress,
                                          plan.criteria());
  };
}

void SearchWindow::showSearchRunning() {
  // The application's focus: the results list's «Exportar» when the list asked for the search.
  focusBeforeSearch_ = QApplication::focusWidget();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  setEnabled(false);
  searchProgress_ = std::make_unique<ExportProgressDialog>(this);
  connect(searchProgress_.get(), &ExportProgressDialog::cancelRequested, this,
          &SearchWindow::cancelSearch);
}

// The focus comes back where the search found it.
void SearchWindow::endSearchRunning() {
  searchProgress_.reset();
  setEnabled(true);
  if (focusBeforeSearch_) {
    focusBeforeSearch_->window()->activateWindow();
    focusBeforeSearch_->setFocus();
  }
  focusBeforeSearch_ = nullptr;
  QGuiApplication::restoreOverrideCursor();
}

// A cancelled search writes nothing and tells nothing.
void SearchWindow::cancelSearch() {
  if (!searchProgress_) return;  // no search running
  searchJob_.cancel();
  endSearchRunning();
  searching_ = false;
}

void SearchWindow::tellOutcome(const exporting::SearchOutcome& outcome) {
  const exporting::SearchReport report = exporting::reportOf(outcome);
  if (!report.text.empty())
    showMessage(this, messageIcon(report.severity), QString::fromStdString(report.text));
  if (outcome.kind == exporting::SearchOutcome::Kind::InvalidDate)
    (outcome.invalidDate == store::InvalidDate::Hasta ? endDateEdit : startDateEdit)->setFocus();
  if (outcome.kind != exporting::SearchOutcome::Kind::Written) return;
  tellWhereResultsGo(QStringLiteral("Último libro de resultados: «%1»."),
                     outcome.exported.workbookPath);
  openWorkbook(outcome.exported.workbookPath);
}

void SearchWindow::openWorkbook(const std::string& path) {
  if (context_.opener && context_.opener->open(path)) return;
  showMessage(this, MessageIcon::Warning,
              QString::fromStdString(exporting::workbookNotOpenedMessage(path)));
}

// A chosen start date also becomes the end date; a dismissed calendar changes nothing.
void SearchWindow::chooseStartDate() {
  CalendarDropDown calendar(CalendarDropDown::Role::StartDate, this);
  if (calendar.editDate(startDateEdit)) endDateEdit->setText(startDateEdit->text());
}

// A chosen end date also fills an empty start date; a dismissed calendar changes nothing.
void SearchWindow::chooseEndDate() {
  CalendarDropDown calendar(CalendarDropDown::Role::EndDate, this);
  if (calendar.editDate(endDateEdit) && startDateEdit->text().isEmpty())
    startDateEdit->setText(endDateEdit->text());
}

void SearchWindow::resetCriteria() {
  selectFirst(legislaturaCbo);
  selectGeneralTopic(0);  // empties the specific topics and shows their sentinel
  selectFirst(partidoCbo);
  selectFirst(instanciaCbo);
  selectFirst(legislacionCbo);
  palabraTxt->clear();
  legisladorTxt->clear();
  startDateEdit->clear();
  endDateEdit->clear();
}

void SearchWindow::goBack() {
  close();
  if (context_.navigator) context_.navigator->showMainMenu();
}

void SearchWindow::exitProgram() {
  close();
  if (context_.navigator) context_.navigator->unloadEntryScreen();
}

}  // namespace ui
