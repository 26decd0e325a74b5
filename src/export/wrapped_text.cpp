#include "export/wrapped_text.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace exporting {

namespace {

// Pixels at 96 dpi: a character unit of column width is the width of a digit of Calibri 11 pt,
// and a column has five pixels of padding besides, as spreadsheet programs reckon it.
constexpr double kPixelsPerCharacterUnit = 7;
constexpr double kColumnPaddingPixels = 5;
// Room the cell's text loses to its margins and the grid line.
constexpr double kTextMarginPixels = 6;

// Points of one line of the 11-point font: the default row height.
constexpr double kLinePoints = 15;

// Estimated advances in pixels: the widest of each group of characters in DejaVu Sans 11 pt,
// the font LibreOffice and Gnumeric draw Calibri with where neither Calibri nor its metric twin
// Carlito is installed. It is wider than Calibri, so that the estimate errs towards a line too
// many.
struct Advances {
  double slim, narrow, lowercase, other, wide;
};
constexpr Advances kRegular{5.0, 6.2, 9.5, 12.8, 15.0};
constexpr Advances kBold{5.7, 7.4, 10.7, 12.8, 16.5};

double characterPixels(gunichar c, const Advances& advances) {
  constexpr std::u32string_view kSlim = U" '.,|/\\ijlIJíìïÍ";
  constexpr std::u32string_view kNarrow = U":;!¡()[]-frt";
  constexpr std::u32string_view kWide = U"mwMW%@&";
  if (kSlim.find(c) != std::u32string_view::npos) return advances.slim;
  if (kNarrow.find(c) != std::u32string_view::npos) return advances.narrow;
  if (kWide.find(c) != std::u32string_view::npos || g_unichar_iswide(c)) return advances.wide;
  if (g_unichar_islower(c)) return advances.lowercase;
  return advances.other;  // capitals, digits, other signs
}

// Pixels of a run of characters; an invalid byte counts as the replacement sign shown for it.
double runPixels(std::string_view run, const Advances& advances) {
  double pixels = 0;
  const char* p = run.data();
  const char* end = run.data() + run.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      pixels += characterPixels(0xFFFD, advances);
      ++p;
      continue;
    }
    pixels += characterPixels(c, advances);
    p = g_utf8_next_char(p);
  }
  return pixels;
}

// Lines of one paragraph (no line breaks) in a line `linePixels` wide, filled word by word.
int paragraphLines(std::string_view paragraph, double linePixels, const Advances& advances) {
  const double space = characterPixels(' ', advances);
  int lines = 1;
  double used = 0;  // of the current line
  bool lineEmpty = true;
  std::size_t start = 0;
  while (start <= paragraph.size()) {
    std::size_t blank = paragraph.find(' ', start);
    if (blank == std::string_view::npos) blank = paragraph.size();
    const double word = runPixels(paragraph.substr(start, blank - start), advances);
    if (!lineEmpty && used + space + word <= linePixels) {
      used += space + word;
    } else {
      if (!lineEmpty) ++lines;
      // A word wider than the line is broken over as many lines as it fills.
      const int whole = word > linePixels ? static_cast<int>(std::ceil(word / linePixels)) - 1 : 0;
      lines += whole;
      used = word - whole * linePixels;
    }
    lineEmpty = false;
    start = blank + 1;
  }
  return lines;
}

}  // namespace

int wrappedLineCount(std::string_view text, double columnWidth, bool bold) {
  const double linePixels = std::max(1.0, std::floor(columnWidth * kPixelsPerCharacterUnit + 0.5) +
                                              kColumnPaddingPixels - kTextMarginPixels);
  int lines = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t lineBreak = text.find('\n', start);
    lines +=
        paragraphLines(text.substr(start, lineBreak - start), linePixels, bold ? kBold : kRegular);
    if (lineBreak == std::string_view::npos) return lines;
    start = lineBreak + 1;
  }
}

double rowHeightForLines(int lines) { return kLinePoints * std::max(lines, 1); }

}  // namespace exporting
