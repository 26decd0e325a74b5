/*
 * Prints the criteria lists for the listas command. It checks the dates, warns about values no
 * list holds, and reads the lists. It counts the initiatives for each entry under the current
 * criteria when a data format is asked for or a criterion narrows the search. It then writes the
 * lists as text, JSON or CSV. ShownList only points into the entries and counts held by runListas,
 * so those must outlive the writing.
 */
#include "cli/lists_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/interruption.h"
#include "cli/visible_text.h"
#include "export/data_formats.h"
#include "store/choice_lists.h"
#include "store/entry_counts.h"
#include "store/list_membership.h"
#include "workbook/cell_text.h"

namespace cli {

namespace {

// One list as it is written: its caption, its option and its entries, with their numbers
// when they were counted.
struct ShownList {
  store::CriteriaList list;
  const char* option;
  const std::vector<std::string>* entries;
  // The pointed-to vector is owned by runListas.
  const std::vector<long long>* counts;  // empty when not counted
};

// Text a data file can hold: invalid UTF-8 as U+FFFD, NUL dropped.
std::string wellFormed(const std::string& value) {
  // A value is rewritten only when storableAsIs rejects it.
  return workbook::storableAsIs(value) ? value : workbook::wellFormedText(value).text;
}

std::string asText(const std::vector<ShownList>& lists) {
  std::string out;
  for (const ShownList& shown : lists) {
    out += std::string("[") + store::captionOf(shown.list) + "]\n";
    for (std::size_t e = 0; e < shown.entries->size(); ++e) {
      out += onOneLine((*shown.entries)[e]);
      // In text, a count follows an entry only when counts were taken. When they were not, counts
      // is empty, so the test fails for every entry.
      if (e < shown.counts->size()) out += " (" + std::to_string((*shown.counts)[e]) + ")";
      out += '\n';
    }
  }
  return out;
}

std::string asJson(const std::vector<ShownList>& lists) {
  std::string out = "[";
  for (std::size_t l = 0; l < lists.size(); ++l) {
    const ShownList& shown = lists[l];
    // A comma goes before each list object except the first, which keeps the array valid JSON.
    out += l == 0 ? "\n{\"lista\": " : ",\n{\"lista\": ";
    exporting::appendJsonString(out, store::captionOf(shown.list));
    out += ", \"opcion\": ";
    exporting::appendJsonString(out, shown.option);
    out += ", \"entradas\": [";
    for (std::size_t e = 0; e < shown.entries->size(); ++e) {
      out += e == 0 ? "{\"valor\": " : ", {\"valor\": ";
      exporting::appendJsonString(out, wellFormed((*shown.entries)[e]));
      // The counts can be indexed without a bounds check here: whenever a format is given,
      // runListas counts the entries.
      out += ", \"iniciativas\": " + std::to_string((*shown.counts)[e]) + "}";
    }
    out += "]}";
  }
  return out + "\n]\n";
}

std::string asCsv(const std::vector<ShownList>& lists, bool byteOrderMark) {
  // The byte order mark is optional, and rows end in CRLF.
  std::string out(byteOrderMark ? exporting::kByteOrderMark : "");
  out += "lista,opcion,valor,iniciativas\r\n";
  for (const ShownList& shown : lists)
    for (std::size_t e = 0; e < shown.entries->size(); ++e) {
      exporting::appendCsvField(out, store::captionOf(shown.list));
      out += std::string(",") + shown.option + ",";
      exporting::appendCsvField(out, wellFormed((*shown.entries)[e]));
      out += "," + std::to_string((*shown.counts)[e]) + "\r\n";
    }
  return out;
}

}  // namespace

int runListas(const CriteriaOptions& options, std::optional<ListsFormat> format,
              bool byteOrderMark) {
  const store::SearchPlan plan(options.criteria());
  // Dates that are refused stop the command with exit code 2, before the database is read.
  if (!plan.accepted()) {
    printError(options.dateFailure(plan.invalidDate, plan.dateMessage));
    return 2;
  }
  InterruptWatch watch;
  // The warnings come before the lists and say nothing when the database cannot be read; that
  // failure is then reported by the try block below.
  options.warnAboutUnlistedValues(&watch);
  try {
    const std::string dbPath = options.dbPath();
    store::ListEntries entries;
    entries.lists = store::fillCriteriaLists(dbPath, &watch);
    // The specific topics of a chosen general topic; without one, the window's list holds its
    // sentinel alone, and the list is not shown.
    const std::string& generalTopic = plan.criteria().temaGeneral;
    // The sentinel for all general topics counts as no topic chosen.
    const bool topicChosen = !generalTopic.empty() && generalTopic != store::kAllGeneralTopics;
    entries.temasEspecificos = topicChosen ? store::fillSpecificTopics(dbPath, generalTopic, &watch)
                                           : std::vector<std::string>{store::kAllSpecificTopics};
    store::EntryCounts counts;
    // Plain text with no narrowing criteria shows the entries alone, so it skips counting.
    if (format || options.narrowsTheSearch())
      counts = store::countEntries(dbPath, plan, entries, &watch);
    using store::CriteriaList;
    std::vector<ShownList> lists = {
        {CriteriaList::Legislatura, "--legislatura", &entries.lists.legislaturas,
         &counts.legislaturas},
        {CriteriaList::TemaGeneral, "--tema-general", &entries.lists.temasGenerales,
         &counts.temasGenerales},
        {CriteriaList::TemaEspecifico, "--tema-especifico", &entries.temasEspecificos,
         &counts.temasEspecificos},
        {CriteriaList::Partido, "--partido", &entries.lists.partidos, &counts.partidos},
        {CriteriaList::Instancia, "--instancia", &entries.lists.instancias, &counts.instancias},
        {CriteriaList::Legislacion, "--legislacion", &entries.lists.legislaciones,
         &counts.legislaciones}};
    // Position 2 of the list above is the specific-topic entry, so this erase depends on that
    // order.
    if (!topicChosen) lists.erase(lists.begin() + 2);
    if (!format)
      std::cout << asText(lists);
    else if (*format == ListsFormat::Json)
      std::cout << asJson(lists);
    else
      std::cout << asCsv(lists, byteOrderMark);
    return 0;
  } catch (const database::DatabaseError& error) {
    // A cancelled query is also a DatabaseError; failed() gives it the signal's exit code.
    return failed(error);
  }
}

}  // namespace cli
