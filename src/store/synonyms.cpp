#include "store/synonyms.h"

#include <fstream>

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
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view content = text::trimmedBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    std::vector<std::string> members;
    std::size_t from = 0;
    while (from <= content.size()) {
      const std::size_t end = std::min(content.find('=', from), content.size());
      const std::string member = text::trimBlanks(content.substr(from, end - from));
      const auto stems = database::fulltext::spanishStems(member);
      // A member already in a group stays in the first one.
      if (!stems.empty() && !synonyms.byStems_.count(joined(stems))) {
        synonyms.byStems_[joined(stems)] = synonyms.groups_.size();
        synonyms.longest_ = std::max(synonyms.longest_, stems.size());
        members.push_back(member);
      }
      from = end + 1;
    }
    if (members.size() > 1)
      synonyms.groups_.push_back(std::move(members));
    else if (members.size() == 1)
      synonyms.byStems_.erase(joined(database::fulltext::spanishStems(members[0])));
  }
  return synonyms;
}

const Synonyms& Synonyms::ofProgram() {
  static const Synonyms synonyms = [] {
    std::ifstream file(files::inProgramFolder(kSynonymFileName));
    return file ? read(file) : Synonyms();
  }();
  return synonyms;
}

const std::vector<std::string>* Synonyms::groupOf(const std::vector<std::string>& stems) const {
  const auto found = byStems_.find(joined(stems));
  return found == byStems_.end() ? nullptr : &groups_[found->second];
}

}  // namespace store
