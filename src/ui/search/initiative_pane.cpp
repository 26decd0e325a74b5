/*
 * Turns an initiative's detail into HTML and shows it in a read-only browser pane. Text between «»
 * is highlighted, every value is HTML-escaped, and fields with no value are left out. Clicking the
 * pane's own document link, or pressing Enter anywhere in the pane, emits documentRequested.
 */
#include "ui/search/initiative_pane.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace ui {

namespace {

// The header's href and the anchor handler both use this value, so the two must stay the same
// string.
constexpr const char* kDocumentLink = "documento";

// Escaped for HTML, the words between «» highlighted (the marks themselves go).
QString markedHtml(const std::string& text) {
  // The pattern matches a « and a run with no « or » in it, then a ». A nested or unpaired mark
  // stays as escaped text. For example, "ley «electoral» federal" becomes "ley <b …>electoral</b>
  // federal".
  static const QRegularExpression marks(QStringLiteral("«([^«»]*)»"));
  QString html;
  const QString plain = QString::fromStdString(text);
  qsizetype copied = 0;
  for (auto match = marks.globalMatch(plain); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    // The text between matches and the captured words are escaped on their own, so that text
    // inside the marks cannot add tags.
    html += plain.mid(copied, found.capturedStart() - copied).toHtmlEscaped();
    html += QStringLiteral("<b style=\"background-color:#fff0a0\">") +
            found.captured(1).toHtmlEscaped() + QStringLiteral("</b>");
    copied = found.capturedEnd();
  }
  return html + plain.mid(copied).toHtmlEscaped();
}

QString joinedHtml(const std::vector<std::string>& values) {
  QStringList escaped;
  for (const std::string& value : values) escaped << QString::fromStdString(value).toHtmlEscaped();
  // An empty vector gives an empty string, which makes field() leave the heading out.
  return escaped.join(QStringLiteral("<br>"));
}

}  // namespace

QString initiativeHtml(const store::InitiativeDetail& detail) {
  QString html;
  const auto field = [&](const char* heading, const QString& value) {
    // An empty value drops the whole paragraph, heading included. The header line above is always
    // written, even when its values are empty.
    if (value.isEmpty()) return;
    html += QStringLiteral("<p><b>") + QString::fromUtf8(heading) + QStringLiteral(":</b> ") +
            value + QStringLiteral("</p>");
  };
  const auto text = [](const std::string& value) {
    return QString::fromStdString(value).toHtmlEscaped();
  };
  html += QStringLiteral("<p><b>") + text(detail.codigo) + QStringLiteral("</b> · Folio ") +
          text(detail.folio) + QStringLiteral(" · Legislatura ") + text(detail.legislatura) +
          QStringLiteral(" · <a href=\"") + QString::fromUtf8(kDocumentLink) +
          QStringLiteral("\">Abrir el documento</a></p>");
  field("Título", markedHtml(detail.titulo));
  field("Síntesis", markedHtml(detail.sintesis));
  field("Temas", joinedHtml(detail.temas));
  field("Legislación que se propone modificar", joinedHtml(detail.leyes));
  field("Presentada por", text(detail.presentadaPor));
  field("Nombre de quien la presentó", text(detail.nombre));
  field("Legislatura local que la presentó", text(detail.legislaturaEstatal));
  field("Partido(s)", joinedHtml(detail.partidos));
  field("Fecha de presentación", text(detail.fecha));
  field("Estado", text(detail.estado));
  field("Comisión", text(detail.comision));
  field("Observaciones", text(detail.observaciones));
  return html;
}

InitiativePane::InitiativePane(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("initiativePane");
  setAccessibleName(QStringLiteral("Iniciativa seleccionada"));
  // The browser does not navigate on a click; the anchorClicked handler alone decides what a link
  // does.
  setOpenLinks(false);
  // Read-only, walked by the keyboard (a caret moves through the text and Tab reaches the link).
  setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
  setTabChangesFocus(true);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    // Only the document link emits the signal; any other link is ignored.
    if (link.toString() == QString::fromUtf8(kDocumentLink)) emit documentRequested();
  });
}

void InitiativePane::showDetail(const store::InitiativeDetail& detail) {
  setHtml(initiativeHtml(detail));
}

void InitiativePane::showNote(const QString& note) { setPlainText(note); }

void InitiativePane::keyPressEvent(QKeyEvent* event) {
  // Return and Enter request the document wherever the caret is; every other key keeps the
  // browser's own handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit documentRequested();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

}  // namespace ui
