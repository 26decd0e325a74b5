#include "export/cell_value.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace exporting {

std::optional<double> typedNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0, significant = 0, separators = 0;
  bool leading = true;
  for (std::size_t j = i; j < text.size(); ++j) {
    const char c = text[j];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digits;
      if (c != '0') leading = false;
      if (!leading) ++significant;
    } else if ((c == ',' || c == '.') && separators == 0 && digits > 0 && j + 1 < text.size()) {
      ++separators;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || significant > 15) return std::nullopt;
  std::string normalised(text);
  for (char& c : normalised)
    if (c == ',') c = '.';
  return std::strtod(normalised.c_str(), nullptr);
}

}  // namespace exporting
