/*
 * Writes a two-column sheet that records where a search's results came from. It shows the criteria
 * or a pointer to the SQL, the database file's facts, the search time, the program version, the
 * counts, the command line and the SQL. It then sets the document's properties from the same
 * story. Column A holds captions and column B values. The `line` and `count` helpers share `row`,
 * so rows appear in the order the calls are made.
 */
#include "export/search_sheet.h"

#include "export/layout.h"
#include "export/search_description.h"

namespace exporting {

namespace {

using workbook::CellStyle;
using workbook::Workbook;

constexpr const char* kTitle = "Búsqueda de iniciativas de reforma electoral federal";

}  // namespace

void writeSearchSheet(Workbook& workbook, const SearchStory& story) {
  CellStyle bold;
  bold.bold = true;
  bold.vertical = CellStyle::Vertical::Top;
  CellStyle wrapped;
  wrapped.wrap = true;
  wrapped.vertical = CellStyle::Vertical::Top;
  wrapped.horizontal = CellStyle::Horizontal::Left;
  // Captions are bold; values wrap and align top-left so that long SQL or paths stay readable in
  // column B.
  const Workbook::StyleId caption = workbook.addStyle(bold), value = workbook.addStyle(wrapped);

  workbook.useSheet(workbook.addSheet(kSearchSheetName));
  // Column A is 36 character units wide for the captions, and column B is 100 for the values.
  workbook.setColumn(0, 0, 36, Workbook::kNoStyle);
  workbook.setColumn(1, 1, 100, Workbook::kNoStyle);
  workbook.setPrintSetup(onePageWide());

  int row = 0;
  // Writes one caption and value pair on the current row and moves `row` down by one.
  auto line = [&](const std::string& text, const std::string& content) {
    workbook.writeText(row, 0, text, caption);
    workbook.writeText(row, 1, content, value);
    ++row;
  };
  auto count = [&](const std::string& text, long long number) {
    workbook.writeText(row, 0, text, caption);
    workbook.writeNumber(row, 1, static_cast<double>(number), value);
    ++row;
  };
  workbook.writeText(row, 0, kTitle, caption);
  // The title takes row 0, row 1 stays blank and «Criterios» goes on row 2.
  row += 2;
  workbook.writeText(row++, 0, "Criterios", caption);
  // A bare query has no criteria, so a single line points the reader to the SQL row at the end.
  if (story.criteria)
    for (const auto& [text, content] : criteriaLines(*story.criteria)) line(text, content);
  else
    line("Consulta", "(dada como texto SQL, abajo)");
  ++row;
  const FileFacts facts = fileFacts(story.dbPath);
  line("Base de datos", facts.name);
  line("Ruta de la base de datos", story.dbPath);
  line("Tamaño de la base de datos", facts.size);
  line("Modificación de la base de datos", facts.modified);
  line("Fecha y hora de la búsqueda", localTimeText(story.searchedAt));
  line("Versión del programa", programVersion());
  count("Iniciativas", story.initiatives);
  count("Registros", story.records);
  // Found is shown only when it exceeds written: with 500 found and 300 written, both counts
  // appear; with 300 and 300 only «Registros» does.
  if (story.recordsFound > story.records) count("Registros encontrados", story.recordsFound);
  // `command` stays empty without criteria, so the comments property below falls back to the SQL.
  std::string command;
  if (story.criteria) {
    command = commandLine(*story.criteria, story.dbPath, story.workbookPath);
    line("Línea de órdenes que escribe este libro", command);
  }
  line("Consulta SQL", story.sql);

  workbook::DocumentProperties properties;
  properties.title = kTitle;
  properties.subject = story.criteria ? criteriaSummary(*story.criteria) : story.sql;
  properties.keywords = "iniciativas; reforma electoral; búsqueda";
  properties.comments = command.empty() ? story.sql : command;
  workbook.setProperties(properties);
}

}  // namespace exporting
