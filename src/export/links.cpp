/*
 * Works out the file paths that a result row's hyperlinks point to. These are the initiative's own
 * document, named by its code with an extension chosen by code and legislature, and the law
 * documents, named by the law's text and sometimes its date. Every path is built as the program
 * folder, a '/', and a file name. staysInFolder checks that a built path names a file directly
 * inside that folder, and linkDisplayText chooses a cell's text. DocumentFolders redirects a
 * target to a file of the same name beside the database when one exists there.
 */
#include "export/links.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "text/text.h"

namespace exporting {

namespace {

constexpr std::array<std::string_view, 4> kPdfCodes = {"443-LX", "447-LX", "497-LX", "778-LXI"};
constexpr std::array<std::string_view, 3> kNoLaw = {"No aplica", "Ley Secundaria", "Decreto"};
constexpr std::array<std::string_view, 2> kDatedLaws = {
    "Constitución Política de los Estados Unidos Mexicanos",
    "Código Federal de Instituciones y Procedimientos Electorales"};
constexpr std::string_view kFolio288Law = "Ley de Premios Estímulos y Recompensas Civiles";
constexpr int kLastLxiCodeWithDoc = 640;

template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<std::string_view, N>& texts) {
  for (const auto text : texts)
    if (value == text) return true;
  return false;
}

// The number its leading digits form among the first three characters; 0 without any.
int leadingNumber(std::string_view codigo) {
  // Stops at the first non-digit or after three characters: "641-LXI" gives 641, "12A" gives 12,
  // "A12" gives 0.
  int number = 0;
  for (std::size_t i = 0; i < codigo.size() && i < 3; ++i) {
    const char c = codigo[i];
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string inFolder(std::string_view programFolder, std::string_view fileName) {
  std::string path(programFolder);
  path += '/';
  path += fileName;
  return path;
}

}  // namespace

std::string documentExtension(std::string_view codigo, std::string_view legislatura) {
  // The four listed codes are checked first, so they stay .pdf whatever their number or
  // legislature.
  if (isOneOf(codigo, kPdfCodes)) return ".pdf";
  // Only LXI codes numbered above 640 are .docx: "641-LXI" in "LXI" gives .docx, "640-LXI" gives
  // .doc.
  if (legislatura == "LXI" && leadingNumber(codigo) > kLastLxiCodeWithDoc) return ".docx";
  return ".doc";
}

std::string documentTarget(std::string_view programFolder, std::string_view codigo,
                           std::string_view legislatura) {
  return inFolder(programFolder, std::string(codigo) + documentExtension(codigo, legislatura));
}

std::optional<std::string> lawTarget(int column, const LawLinkInputs& inputs,
                                     std::string_view programFolder) {
  // These values name no law, so the cell gets no link.
  if (isOneOf(inputs.value, kNoLaw)) return std::nullopt;
  // The first law column pairs with fecha1; any other column with fecha2.
  const std::string_view date = column == kFirstLawColumn ? inputs.fecha1 : inputs.fecha2;
  // A dated law whose date is empty falls through to the plain name below.
  if (!date.empty() && isOneOf(inputs.value, kDatedLaws))
    return inFolder(programFolder, std::string(inputs.value) + " " + std::string(date) + ".pdf");
  // Only the second law column of folio 288 (blanks trimmed) goes to the fixed law name; a dated
  // law matched above takes precedence.
  if (column == kFirstLawColumn + 1 && text::trimBlanks(inputs.folio) == "288")
    return inFolder(programFolder, std::string(kFolio288Law) + ".pdf");
  return inFolder(programFolder, std::string(inputs.value) + ".pdf");
}

bool staysInFolder(std::string_view target, std::string_view programFolder) {
  // name is the index just past the separator. For folder "/p", "/p/a.pdf" gives true.
  // "/p/x/a.pdf" fails on its second slash, and "/p/" fails because it is not longer than name.
  const std::size_t name = programFolder.size() + 1;
  return target.size() > name && target.starts_with(programFolder) && target[name - 1] == '/' &&
         std::none_of(target.begin() + static_cast<std::ptrdiff_t>(name), target.end(),
                      [](char c) { return c == '/' || c == '\\'; });
}

std::string linkDisplayText(std::string_view value, std::string_view target) {
  if (!value.empty()) return std::string(value);
  // An empty value shows the target's file name, the part after its last '/'.
  const auto slash = target.rfind('/');
  return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

DocumentFolders::DocumentFolders(const std::string& database, std::string programFolder)
    : programFolder_(std::move(programFolder)) {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::absolute(database, error).parent_path().lexically_normal();
  std::error_code unlike;  // a program folder that is not there is not the database's
  // The non-throwing overload of equivalent returns false when it sets an error, so a program
  // folder that cannot be checked counts as a different folder. On these early returns
  // besideDatabase_ stays empty and locate() returns every target unchanged.
  if (error || database.empty() || std::filesystem::equivalent(folder, programFolder_, unlike))
    return;
  databaseFolder_ = folder.string();
  // A folder that cannot be listed sets error and leaves the set empty; only regular files are
  // recorded.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(unlike)) besideDatabase_.insert(entry.path().filename());
}

std::string DocumentFolders::locate(const std::string& programTarget) const {
  // A target with no room for a name after the program folder and its slash is returned as given.
  if (besideDatabase_.empty() || programTarget.size() <= programFolder_.size() + 1)
    return programTarget;
  // Everything after the program folder and its slash, as inFolder builds it, is looked up by file
  // name alone.
  const std::string name = programTarget.substr(programFolder_.size() + 1);
  return besideDatabase_.contains(name) ? databaseFolder_ + "/" + name : programTarget;
}

}  // namespace exporting
