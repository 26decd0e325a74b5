#include "ui/search/understood_line.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "store/keyword_reader.h"

namespace ui {
namespace {

// A term of the keyword and the bytes [begin, end) it takes in the keyword.
struct TermSpan {
  store::KeywordTerm term;
  std::size_t begin, end;
};

bool plain(const store::KeywordTerm& term) {
  return !term.phrase && !term.prefix && !term.excluded;
}

// The keyword's terms as the question reader reads them, each where it lies in the keyword;
// empty when one is not found (a phrase cut for its length). The reader takes control
// characters for blanks: they are looked for as blanks, in a copy of the same length.
std::vector<TermSpan> termSpans(const std::string& keyword) {
  std::string blanked = keyword;
  for (char& c : blanked)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  std::vector<TermSpan> spans;
  std::size_t from = 0;
  for (store::KeywordTerm& term : store::readKeywords(keyword)) {
    const std::string written = term.phrase ? '"' + term.text + '"' : term.text;
    const std::size_t at = blanked.find(written, from);
    if (at == std::string::npos) return {};
    from = at + written.size();
    spans.push_back({std::move(term), at, from});
  }
  return spans;
}

std::vector<std::string> wordsOf(const std::string& typed) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at <= typed.size();) {
    const std::size_t blank = std::min(typed.find(' ', at), typed.size());
    if (blank > at) words.push_back(typed.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

}  // namespace

QString understoodLineHtml(const store::UnderstoodQuestion& understood, const QColor& linkColour,
                           std::size_t parts, const QString& corrections) {
  if (understood.criteria.empty() && corrections.isEmpty()) return {};
  QStringList shown;
  for (std::size_t k = 0; k < understood.criteria.size(); ++k)
    shown << QStringLiteral("<a href=\"%1\" style=\"color: %2\">%3</a>")
                 .arg(QString::number(k), linkColour.name(),
                      QString::fromStdString(understood.criteria[k].label()).toHtmlEscaped());
  if (!understood.words.empty())
    shown << QStringLiteral("palabras: ") +
                 QString::fromStdString(understood.words).toHtmlEscaped();
  if (parts < static_cast<std::size_t>(shown.size())) {
    shown.resize(static_cast<qsizetype>(parts));
    shown << QStringLiteral("…");
  }
  const QString line = QStringLiteral("Entendido: ") + shown.join(QStringLiteral(" · "));
  return corrections.isEmpty() ? line : line + QStringLiteral(". ") + corrections.toHtmlEscaped();
}

std::string keywordWithCriterionQuoted(const std::string& keyword,
                                       const store::UnderstoodCriterion& criterion,
                                       const store::QuestionVocabulary& vocabulary) {
  const std::vector<TermSpan> spans = termSpans(keyword);
  // The criterion's words are plain terms of the keyword, in their order (a criterion named
  // twice joins the words of both places).
  const std::vector<std::string> named = wordsOf(criterion.typed);
  std::vector<bool> taken(spans.size(), false);
  std::size_t next = 0;
  for (std::size_t k = 0; k < spans.size() && next < named.size(); ++k)
    if (plain(spans[k].term) && spans[k].term.text == named[next]) {
      taken[k] = true;
      ++next;
    }
  if (named.empty() || next < named.size()) return keyword;

  // Several terms make one phrase when, read alone, they name a single entry.
  const auto namesOneEntry = [&](std::size_t first, std::size_t last) {
    std::string words;
    for (std::size_t k = first; k <= last; ++k)
      words += (k > first ? " " : "") + spans[k].term.text;
    const store::UnderstoodQuestion alone = store::understandQuestion(words, vocabulary);
    return alone.words.empty() && alone.criteria.size() == 1 &&
           alone.criteria.front().kind == criterion.kind &&
           alone.criteria.front().values.size() == 1;
  };
  std::string quoted;
  std::size_t copied = 0;
  for (std::size_t k = 0; k < spans.size();) {
    if (!taken[k]) {
      ++k;
      continue;
    }
    std::size_t last = k;
    for (std::size_t end = k + 1; end < spans.size() && taken[end]; ++end)
      if (namesOneEntry(k, end)) last = end;
    std::string phrase = keyword.substr(spans[k].begin, spans[last].end - spans[k].begin);
    for (char& c : phrase)
      if (c == '"') c = ' ';  // a stray quote inside would end the phrase early
    quoted += keyword.substr(copied, spans[k].begin - copied) + '"' + phrase + '"';
    copied = spans[last].end;
    k = last + 1;
  }
  return quoted + keyword.substr(copied);
}

}  // namespace ui
