/*
 * Writes a search down as text. criteriaLines lists every criterion, criteriaSummary joins only
 * those that restrict, and commandLine rebuilds a command-line call that repeats the search. All
 * three walk the one kCriteria table, which ties each caption and option to a SearchCriteria
 * member through a pointer to member, and each list to the entry that means "all". fileFacts and
 * localTimeText format a file's size and modification time. The build must define
 * PROPUESTARIO_VERSION, or compilation stops.
 */
#include "export/search_description.h"

#include <glib.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>

#include "store/sentinels.h"

#ifndef PROPUESTARIO_VERSION
#error "PROPUESTARIO_VERSION must name the program's version"
#endif

namespace exporting {

namespace {

// Shown in place of an empty value.
constexpr const char* kEmpty = "(vacío)";

struct Criterion {
  const char* caption;
  const char* option;  // the command line's option
  // The SearchCriteria member this criterion reads, applied as criteria.*value.
  std::string store::SearchCriteria::*value;
  // A list whose value equals this entry does not restrict. With nullptr, a text restricts
  // whenever it is not empty.
  const char* unrestricted;  // the list's first entry; nullptr for a text
};

// Table order is the order of the lines, of the summary's parts and of the command's options.
const Criterion kCriteria[] = {
    {"Legislatura", "--legislatura", &store::SearchCriteria::legislatura, store::kAllLegislatures},
    {"Tema general", "--tema-general", &store::SearchCriteria::temaGeneral,
     store::kAllGeneralTopics},
    {"Tema específico", "--tema-especifico", &store::SearchCriteria::temaEspecifico,
     store::kAllSpecificTopics},
    {"Instancia u órgano que la presentó", "--instancia", &store::SearchCriteria::instancia,
     store::kAllBodies},
    {"Partido o grupo parlamentario", "--partido", &store::SearchCriteria::partido,
     store::kAllParties},
    {"Legislación que propone modificar", "--legislacion", &store::SearchCriteria::legislacion,
     store::kAllLaws},
    {"Palabra(s) clave", "--palabra", &store::SearchCriteria::palabra, nullptr},
    {"Nombre de quien la presentó", "--nombre", &store::SearchCriteria::legislador, nullptr},
    {"Fecha inicial", "--desde", &store::SearchCriteria::desde, nullptr},
    {"Fecha final", "--hasta", &store::SearchCriteria::hasta, nullptr},
};

bool restricts(const Criterion& criterion, const std::string& value) {
  // For example, Legislatura equal to kAllLegislatures does not restrict. A list text erased to ""
  // differs from its first entry, so it does restrict and shows as «(vacío)» or "--legislatura=".
  return criterion.unrestricted ? value != criterion.unrestricted : !value.empty();
}

// The broad search changes only the keyword and the name criteria.
bool broadApplies(const store::SearchCriteria& criteria) {
  return criteria.amplia && (!criteria.palabra.empty() || !criteria.legislador.empty());
}

// Inserts a space every three digits from the right. For 1234567, at=4 gives "1234 567", then at=1
// gives "1 234 567". For 123456, at=3 gives "123 456", and at=0 stops the loop, so there is no
// leading space.
std::string groupedThousands(std::uintmax_t number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), " ");
  return digits;
}

}  // namespace

Lines criteriaLines(const store::SearchCriteria& criteria) {
  Lines lines;
  for (const Criterion& criterion : kCriteria) {
    const std::string& value = criteria.*criterion.value;
    // Every criterion gets its line, whether it restricts or not.
    lines.emplace_back(criterion.caption, value.empty() ? kEmpty : value);
  }
  return lines;
}

std::string criteriaSummary(const store::SearchCriteria& criteria) {
  std::string summary;
  for (const Criterion& criterion : kCriteria) {
    const std::string& value = criteria.*criterion.value;
    if (!restricts(criterion, value)) continue;
    if (!summary.empty()) summary += "; ";
    summary += std::string(criterion.caption) + ": " + (value.empty() ? kEmpty : value);
  }
  if (broadApplies(criteria)) summary += "; búsqueda amplia";
  // Reached when no criterion restricts and the broad search does not apply.
  return summary.empty() ? "Todas las iniciativas" : summary;
}

std::string shellQuoted(std::string_view text) {
  // The allowed set holds no character a POSIX shell treats specially. Empty text counts as
  // unsafe, so it is quoted and still stays one word.
  const bool safe = !text.empty() && text.find_first_not_of(
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789_-./:=@%+,") == std::string_view::npos;
  if (safe) return std::string(text);
  // g_shell_quote returns a newly allocated string. The unique_ptr frees it with g_free after it
  // has been copied into the returned std::string.
  const std::unique_ptr<gchar, decltype(&g_free)> quoted(g_shell_quote(std::string(text).c_str()),
                                                         g_free);
  return quoted.get();
}

std::string commandLine(const store::SearchCriteria& criteria, const std::string& dbPath,
                        const std::string& workbookPath) {
  // Absolute paths, so that the line works from any folder.
  const auto absolute = [](const std::string& path) {
    std::error_code ignored;
    // Errors are ignored. lexically_normal drops "." and ".." steps without touching the disk.
    return std::filesystem::absolute(path, ignored).lexically_normal().string();
  };
  std::string line = "propuestario-cli buscar --base " + shellQuoted(absolute(dbPath));
  for (const Criterion& criterion : kCriteria) {
    const std::string& value = criteria.*criterion.value;
    // "--option=value": a list whose text was erased is given with the empty value.
    if (restricts(criterion, value))
      line += " " + shellQuoted(std::string(criterion.option) + "=" + value);
  }
  if (broadApplies(criteria)) line += " --amplia";
  return line + " --salida " + shellQuoted(absolute(workbookPath));
}

std::string localTimeText(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  // localtime_r fills the caller's own struct rather than shared static storage.
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return text;
}

FileFacts fileFacts(const std::string& path) {
  FileFacts facts;
  facts.name = std::filesystem::path(path).filename().string();
  struct stat status {};
  // When stat fails, only the name is set, and size and modified stay empty.
  if (::stat(path.c_str(), &status) != 0) return facts;
  facts.size = groupedThousands(static_cast<std::uintmax_t>(status.st_size)) + " bytes";
  facts.modified = localTimeText(std::chrono::system_clock::from_time_t(status.st_mtime));
  return facts;
}

std::string programVersion() { return PROPUESTARIO_VERSION; }

}  // namespace exporting
