/*
 * Builds a file URL from a path by copying runs of unreserved bytes as they are and
 * percent-encoding every other byte.
 */
#include "workbook/file_url.h"

namespace workbook {

namespace {

bool keptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string fileUrl(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  if (absolutePath.empty() || absolutePath.front() != '/') url += '/';
  url.reserve(url.size() + absolutePath.size() * 3);
  for (std::size_t i = 0; i < absolutePath.size();) {
    std::size_t kept = i;
    while (kept < absolutePath.size() && keptAsIs(static_cast<unsigned char>(absolutePath[kept])))
      ++kept;
    url.append(absolutePath, i, kept - i);  // a run at a time: most of a path is kept as it is
    if (kept == absolutePath.size()) break;
    const auto c = static_cast<unsigned char>(absolutePath[kept]);
    // Each byte is written as two uppercase hex digits: a blank gives "%20" and the UTF-8 byte
    // 0xC3 gives "%C3".
    const char escape[] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
    url.append(escape, sizeof escape);
    i = kept + 1;
  }
  return url;
}

}  // namespace workbook
