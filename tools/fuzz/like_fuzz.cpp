// Feeds arbitrary pattern and text pairs to the dialect's `like`: it must finish without
// crashing, and a plain ASCII pattern must get the same answer from the byte-wise comparison
// as from the Unicode folding one, whatever the text (the latter forced here by an escape
// character that folds to no ASCII character and so cannot appear in the pattern). A pattern
// "%text%" must answer as "%%text%", which means the same but is never screened for a run of
// its text first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/jet/like_match.h"
#include "text/ascii_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: where the pattern ends; second: the escape (0 for none, else that ASCII byte).
  const std::size_t rest = size - 2;
  const std::size_t cut = rest * data[0] / 256;
  const char32_t escape = data[1] < 0x80 ? data[1] : 0;
  // Both are read up to their first NUL, as the dialect reads SQLite's texts.
  std::string pattern(reinterpret_cast<const char*>(data + 2), cut);
  std::string text(reinterpret_cast<const char*>(data + 2 + cut), rest - cut);
  pattern.resize(std::min(pattern.size(), pattern.find('\0')));
  text.resize(std::min(text.size(), text.find('\0')));
  const database::jet::LikePattern prepared(pattern, escape);
  const bool once = prepared.matches(text);
  if (prepared.matches(text) != once) std::abort();
  if (escape == 0 && text::isAscii(pattern) &&
      database::jet::likeMatches(pattern.c_str(), text.c_str(), U'§') !=
          database::jet::likeMatches(pattern.c_str(), text.c_str(), 0))
    std::abort();
  if (pattern.size() > 2 && pattern.front() == '%' && pattern.back() == '%' &&
      database::jet::LikePattern("%" + pattern, escape).matches(text) != once)
    std::abort();
  return 0;
}
