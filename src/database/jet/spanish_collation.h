#pragma once
// The order of texts in the database: Spanish, without regard to letter case, with regard to
// accents (ICU "es" at secondary strength). The connection compares text with it in SQL; the
// store uses it where it groups and orders texts itself, so that both agree.
#include <string>
#include <string_view>

struct UCollator;

namespace database::jet {

// A new collator of that order, or nullptr when ICU cannot give one; the caller closes it
// with ucol_close.
UCollator* openSpanishCollator();

// Negative, zero or positive as `a` sorts before, with or after `b` (UTF-8 texts) by
// `collator`, one that openSpanishCollator gave; zero when ICU cannot compare them. Texts of
// printable ASCII alone are compared by a table of the same order, without ICU.
int compareSpanish(const UCollator* collator, std::string_view a, std::string_view b);

class SpanishCollation {
 public:
  // Throws DatabaseError when ICU cannot give the collator.
  SpanishCollation();
  ~SpanishCollation();
  SpanishCollation(const SpanishCollation&) = delete;
  SpanishCollation& operator=(const SpanishCollation&) = delete;

  // Negative, zero or positive as `a` sorts before, with or after `b` (UTF-8 texts).
  int compare(std::string_view a, std::string_view b) const;
  // The version of this order in the ICU library at hand: it changes whenever the order may.
  std::string version() const;

 private:
  UCollator* collator_;
};

}  // namespace database::jet
