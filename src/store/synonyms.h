#pragma once
// Groups of words and phrases that the broad search takes for one another: a line of the
// synonym file per group, its members separated by "=" (COFIPE = Código Federal de
// Instituciones y Procedimientos Electorales). Lines that begin with "#" and empty lines say
// nothing. Members are compared by their stems, so «candidatos» is a member «candidato».
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr const char* kSynonymFileName = "sinonimos.conf";

class Synonyms {
 public:
  Synonyms() = default;
  static Synonyms read(std::istream& lines);
  // Adds the groups of more lines; a line naming a member of a group already known adds its
  // other members to that group.
  void add(std::istream& lines);
  // The file beside the program, then the user's own in $XDG_CONFIG_HOME/propuestario (or
  // ~/.config/propuestario), read once; no groups when both are missing.
  static const Synonyms& ofProgram();

  // The members of the group that holds a text with these stems; nothing when none does.
  const std::vector<std::string>* groupOf(const std::vector<std::string>& stems) const;
  // The most words of any member, so that a reader knows how far to look ahead.
  std::size_t longestMember() const { return longest_; }

 private:
  std::vector<std::vector<std::string>> groups_;
  std::map<std::string, std::size_t> byStems_;  // the stems joined by blanks -> group
  std::size_t longest_ = 0;
};

}  // namespace store
