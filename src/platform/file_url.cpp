#include "platform/file_url.h"

namespace platform {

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
  for (const char ch : absolutePath) {
    const auto c = static_cast<unsigned char>(ch);
    if (keptAsIs(c)) {
      url += ch;
    } else {
      url += '%';
      // Encoding works per byte, so "é" (C3 A9) becomes "%C3%A9" and a space becomes "%20".
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

}  // namespace platform
