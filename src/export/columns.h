#pragma once
// The 29 columns of the result sheet: caption, source field and how the field is read.
#include <array>
#include <string>

namespace exporting {

enum class ReadRule { AsRead, Trimmed, Title };

struct SheetColumn {
  const char* letter;
  const char* caption;
  const char* field;
  ReadRule rule;
};

inline constexpr int kColumnCount = 29;
extern const std::array<SheetColumn, kColumnCount> kSheetColumns;

// Titles keep only their first 750 characters.
inline constexpr std::size_t kTitleCharacters = 750;

// The heading captions, entry i the caption of column i + 1.
std::array<std::string, kColumnCount> loadHeadingCaptions();

}  // namespace exporting
