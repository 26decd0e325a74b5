#pragma once
// Texts are scanned for the few bytes that need a closer look; most of a Spanish text is plain
// ASCII, which these helpers pass over eight bytes at a time.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text {

// Length of the run of bytes at `from` that are printable ASCII other than '"' and '_': the
// bytes no cell text or formula literal check has to look at one by one.
inline std::size_t plainAsciiRun(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  auto hasZeroByte = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // Below 0x20 (for bytes under 0x80, the only ones left once the high bits are clear).
    const std::uint64_t control = (w - 0x20 * kOnes) & ~w & kHighs;
    if ((w & kHighs) | control | hasZeroByte(w ^ ('"' * kOnes)) | hasZeroByte(w ^ ('_' * kOnes)))
      break;
  }
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '_') break;
    ++i;
  }
  return i - from;
}

// Length of the run of ASCII bytes (below 0x80) that opens `text`, eight bytes at a time.
inline std::size_t asciiRun(std::string_view text) {
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (w & kHighs) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Whether every byte of `text` is ASCII.
inline bool isAscii(std::string_view text) { return asciiRun(text) == text.size(); }

// Length of the run of bytes at `bytes` (of `size`) between 0x01 and 0x7F.
inline std::size_t asciiRunWithoutNul(const unsigned char* bytes, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    if ((w & kHighs) | ((w - kOnes) & ~w & kHighs)) break;
  }
  while (i < size && bytes[i] != 0 && bytes[i] < 0x80) ++i;
  return i;
}

}  // namespace text
