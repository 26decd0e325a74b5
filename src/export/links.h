#pragma once
// Where the link cells of a result row point: the initiative's own document (column F) and
// the texts of the laws it proposes to modify (columns U to AB). Pure rules, no workbook.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace exporting {

// Sheet columns, counting from 0: F holds the title, U the kind of legislation, V to AB the
// seven secondary laws.
inline constexpr int kTitleColumn = 5;
inline constexpr int kFirstLawColumn = 20;  // U
inline constexpr int kLastLawColumn = 27;   // AB

// ".pdf", ".docx" or ".doc": the extension of the initiative's document.
std::string documentExtension(std::string_view codigo, std::string_view legislatura);

// programFolder/codigo + extension.
std::string documentTarget(std::string_view programFolder, std::string_view codigo,
                           std::string_view legislatura);

// What one law cell of a record links to.
struct LawLinkInputs {
  std::string_view value;   // the column's law, trimmed
  std::string_view folio;   // as stored
  std::string_view fecha1;  // as stored
  std::string_view fecha2;  // as stored
};

// The law text that law column `column` (kFirstLawColumn..kLastLawColumn) links to, or
// nothing when the value names no law and stays plain text.
std::optional<std::string> lawTarget(int column, const LawLinkInputs& inputs,
                                     std::string_view programFolder);

// True when `target` names a file right inside `programFolder`. A document or law name with a
// path separator ("/" or "\\", and so any ".." step) would lead elsewhere: it gets no link.
bool staysInFolder(std::string_view target, std::string_view programFolder);

// What a link cell shows: the value, or the target's file name when the value is empty (an
// empty cell would hide the link).
std::string linkDisplayText(std::string_view value, std::string_view target);

// Where the documents that results link to are read: beside the database searched first, when
// it lies outside the program's folder and that folder holds the file, then in the program's
// folder. The database's folder is listed once, so that looking a document up costs no call to
// the file system.
class DocumentFolders {
 public:
  DocumentFolders(const std::string& database, std::string programFolder);
  // `programTarget`, a file in the program's folder as documentTarget and lawTarget name it:
  // the file of that name beside the database when there is one, else `programTarget` itself.
  std::string locate(const std::string& programTarget) const;

 private:
  std::string programFolder_, databaseFolder_;
  std::unordered_set<std::string> besideDatabase_;  // the names of the database folder's files
};

}  // namespace exporting
