// Feeds arbitrary text to the reading of numbers in data cells: it must finish in one pass
// without crashing, and a text it reads as a number holds only digits, one sign in front,
// "," and "." and gives a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export/cell_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto number = exporting::typedNumber(text);
  if (!number) return 0;
  if (!std::isfinite(*number)) std::abort();
  const auto body = text.substr(text.find_first_not_of("+-"));
  if (body.size() + 1 < text.size() ||
      body.find_first_not_of("0123456789,.") != std::string_view::npos)
    std::abort();
  return 0;
}
