/*
 * Turns search criteria into the small «clave = valor» text of a saved search and back, and keeps
 * those texts as files in the saved searches folder, one per user-given name, plus one file of
 * recent searches. Writing, reading and labelling all walk kFields in its order, so each criterion
 * maps to one member of SearchCriteria. An empty value, or a list value equal to its «everything»
 * entry, is left out. Names become paths only through fileOf, which throws std::invalid_argument;
 * lookup, rename and delete turn that into nullopt or false.
 */
#include "store/saved_searches.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files/output_file.h"
#include "files/program_folder.h"
#include "text/text.h"

namespace store {

namespace {

constexpr const char* kExtension = ".busqueda";
constexpr const char* kRecentFile = "recientes.busquedas";
// Reading also takes "si" without the accent as yes.
constexpr const char* kYes = "sí";

// Each criterion's key in the file, and where it lives in the criteria.
struct Field {
  const char* key;
  std::string SearchCriteria::*value;
  const char* everything;  // the list's entry that restricts nothing; null for a text
};
// The order of this table sets the order of lines in a saved file and of parts in a label.
const Field kFields[] = {
    {"legislatura", &SearchCriteria::legislatura, kAllLegislatures},
    {"tema_general", &SearchCriteria::temaGeneral, kAllGeneralTopics},
    {"tema_especifico", &SearchCriteria::temaEspecifico, kAllSpecificTopics},
    {"instancia", &SearchCriteria::instancia, kAllBodies},
    {"partido", &SearchCriteria::partido, kAllParties},
    {"legislacion", &SearchCriteria::legislacion, kAllLaws},
    {"palabra", &SearchCriteria::palabra, nullptr},
    {"nombre", &SearchCriteria::legislador, nullptr},
    {"desde", &SearchCriteria::desde, nullptr},
    {"hasta", &SearchCriteria::hasta, nullptr},
};

// A value on one line: line breaks become blanks.
std::string oneLine(std::string value) {
  // A line break left in a value would start a new line that the reader takes as another key or
  // drops.
  for (char& c : value)
    if (c == '\n' || c == '\r') c = ' ';
  return value;
}

std::string fileOf(const std::string& name) {
  // A name is a file's own name: no folder in it, nothing hidden, no empty one.
  const std::string trimmed = text::trimBlanks(name);
  // Checks the trimmed name, so " Reelección " and "Reelección" name the same file.
  if (trimmed.empty() || trimmed.front() == '.' || trimmed.find('/') != std::string::npos ||
      trimmed.find('\0') != std::string::npos || trimmed.size() > 200)
    throw std::invalid_argument(
        "El nombre de una búsqueda no puede estar vacío, empezar con «.» "
        "ni llevar «/».");
  return savedSearchesFolder() + "/" + trimmed + kExtension;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file gives nullopt rather than an error, which savedSearch passes on
  // as "no such search".
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Written whole or not at all, as every file of the program.
void writeFile(const std::string& path, const std::string& text) {
  std::error_code error;
  // Uses the error_code form, so a folder that already exists is not an error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error)
    throw files::WriteError("No se pudo crear la carpeta «" +
                            std::filesystem::path(path).parent_path().string() + "».");
  files::OutputFile output(path, files::OutputFile::Existing::Replace, {});
  {
    // The stream is flushed, checked and closed by the end of this block, before commit puts the
    // written file in place of `path`.
    std::ofstream file(output.writingPath(), std::ios::binary | std::ios::trunc);
    file << text;
    file.flush();
    if (!file) throw files::WriteError("No se pudo escribir «" + path + "».");
  }
  output.commit();
}

}  // namespace

std::string savedSearchText(const SearchCriteria& criteria) {
  std::string text = "# Búsqueda de Propuestario: una línea por criterio\n";
  for (const Field& field : kFields) {
    const std::string& value = criteria.*field.value;
    if (value.empty() || (field.everything && value == field.everything)) continue;
    text += std::string(field.key) + " = " + oneLine(value) + "\n";
  }
  if (criteria.amplia) text += std::string("amplia = ") + kYes + "\n";
  return text;
}

SearchCriteria criteriaOfSavedText(const std::string& text) {
  SearchCriteria criteria;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    // Lines with no «=», comments and blank lines are skipped; a key matching nothing in kFields
    // sets nothing.
    if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
    const std::string key = text::trimBlanks(line.substr(0, equals));
    // Splits at the first «=», so "palabra = a=b" gives key "palabra" and value "a=b".
    const std::string value = text::trimBlanks(line.substr(equals + 1));
    // «amplia» is not in kFields, so it is read apart; any value other than yes turns it off.
    if (key == "amplia") criteria.amplia = value == kYes || value == "si";
    for (const Field& field : kFields)
      if (key == field.key) criteria.*field.value = value;
  }
  return criteria;
}

std::string searchLabel(const SearchCriteria& criteria) {
  std::string label;
  const auto add = [&](const std::string& part) { label += (label.empty() ? "" : " · ") + part; };
  for (const Field& field : kFields) {
    const std::string& value = criteria.*field.value;
    if (value.empty() || (field.everything && value == field.everything)) continue;
    // Fields are told apart by their member pointer, not their key.
    if (field.value == &SearchCriteria::palabra)
      add("«" + value + "»");
    else if (field.value == &SearchCriteria::legislador)
      add("nombre «" + value + "»");
    else if (field.value == &SearchCriteria::desde)
      add("desde " + value);
    else if (field.value == &SearchCriteria::hasta)
      add("hasta " + value);
    else
      add(value);
  }
  if (label.empty()) label = "Todas las iniciativas";
  // The label is cut to 80 characters before « (amplia)» is added, so the suffix always shows.
  return text::firstCharacters(label, 80) + (criteria.amplia ? " (amplia)" : "");
}

std::string savedSearchesFolder() { return files::configFolder() + "/busquedas"; }

std::vector<std::string> savedSearchNames() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code form, a missing folder yields no names instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(savedSearchesFolder(), error))
    if (entry.path().extension() == kExtension && entry.is_regular_file(error))
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

void saveSearch(const std::string& name, const SearchCriteria& criteria) {
  writeFile(fileOf(name), savedSearchText(criteria));
}

std::optional<SearchCriteria> savedSearch(const std::string& name) {
  try {
    if (const auto text = readFile(fileOf(name))) return criteriaOfSavedText(*text);
  } catch (const std::invalid_argument&) {
  }
  return std::nullopt;
}

bool renameSavedSearch(const std::string& name, const std::string& newName) {
  try {
    const std::string from = fileOf(name), to = fileOf(newName);
    std::error_code error;
    // Refuses a taken name, so a rename never replaces another saved search.
    if (!std::filesystem::is_regular_file(from, error) || std::filesystem::exists(to, error))
      return false;
    std::filesystem::rename(from, to, error);
    return !error;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

bool deleteSavedSearch(const std::string& name) {
  try {
    std::error_code error;
    // False when there was no such file or it could not be removed.
    return std::filesystem::remove(fileOf(name), error);
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// The recent searches' file holds their texts one after another, each opened by a line "[]".
std::vector<SearchCriteria> recentSearches() {
  std::vector<SearchCriteria> recent;
  const auto text = readFile(savedSearchesFolder() + "/" + kRecentFile);
  if (!text) return recent;
  std::istringstream lines(*text);
  std::string block;
  // Called at each «[]» and once after the last line; empty blocks are dropped and at most
  // kRecentSearches are kept. Text before the first «[]» makes a block too.
  const auto close = [&] {
    if (!block.empty() && recent.size() < kRecentSearches)
      recent.push_back(criteriaOfSavedText(block));
    block.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    if (line == "[]")
      close();
    else
      block += line + "\n";
  }
  close();
  return recent;
}

void rememberRecentSearch(const SearchCriteria& criteria) {
  const std::string made = savedSearchText(criteria);
  // The new search goes first. An earlier one with the same text is dropped, so a repeated search
  // moves to the front. Example: with 10 stored and a new one unlike all of them, the new one and
  // the first 9 earlier ones are kept.
  std::string text = "[]\n" + made;
  std::size_t kept = 1;
  for (const SearchCriteria& earlier : recentSearches()) {
    // Compares texts, not criteria, so searches that differ only in values the text leaves out
    // count as the same.
    const std::string earlierText = savedSearchText(earlier);
    if (earlierText == made || kept == kRecentSearches) continue;
    text += "[]\n" + earlierText;
    ++kept;
  }
  try {
    writeFile(savedSearchesFolder() + "/" + kRecentFile, text);
  } catch (const std::exception&) {
    // A list of recent searches that cannot be kept is not worth stopping a search for.
  }
}

}  // namespace store
