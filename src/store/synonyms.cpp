#include "store/synonyms.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "database/fulltext/spanish_tokenizer.h"
#include "files/program_folder.h"
#include "text/text.h"

namespace store {

namespace {

std::string joined(const std::vector<std::string>& stems) {
  std::string key;
  for (const std::string& stem : stems) key += (key.empty() ? "" : " ") + stem;
  return key;
}

}  // namespace

Synonyms Synonyms::read(std::istream& lines) {
  Synonyms synonyms;
  synonyms.add(lines);
  return synonyms;
}

void Synonyms::add(std::istream& lines) {
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view content = text::trimmedBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    // The line's members, new ones apart from those some group holds already.
    std::vector<std::pair<std::string, std::string>> fresh;  // member, its stems joined
    std::optional<std::size_t> known;
    for (std::size_t from = 0; from <= content.size();) {
      const std::size_t end = std::min(content.find('=', from), content.size());
      const std::string member = text::trimBlanks(content.substr(from, end - from));
      const auto stems = database::fulltext::spanishStems(member);
      from = end + 1;
      if (stems.empty()) continue;
      const std::string key = joined(stems);
      if (const auto found = byStems_.find(key); found != byStems_.end()) {
        if (!known) known = found->second;  // a member in a group: the line adds to the first
        continue;
      }
      if (std::none_of(fresh.begin(), fresh.end(), [&](const auto& f) { return f.second == key; }))
        fresh.emplace_back(member, key);
    }
    if (!known && fresh.size() < 2) continue;  // a group needs two members
    const std::size_t group = known ? *known : groups_.size();
    if (!known) groups_.emplace_back();
    for (auto& [member, key] : fresh) {
      longest_ =
          std::max(longest_, static_cast<std::size_t>(std::count(key.begin(), key.end(), ' ') + 1));
      byStems_[key] = group;
      groups_[group].push_back(std::move(member));
    }
  }
}

const Synonyms& Synonyms::ofProgram() {
  static const Synonyms synonyms = [] {
    Synonyms read;
    std::ifstream program(files::inProgramFolder(kSynonymFileName));
    if (program) read.add(program);
    // A user's own groups add to the program's; a line naming a member of a program group adds
    // its other members to that group.
    std::ifstream own(files::configFolder() + "/" + kSynonymFileName);
    if (own) read.add(own);
    return read;
  }();
  return synonyms;
}

const std::vector<std::string>* Synonyms::groupOf(const std::vector<std::string>& stems) const {
  const auto found = byStems_.find(joined(stems));
  return found == byStems_.end() ? nullptr : &groups_[found->second];
}

}  // namespace store
