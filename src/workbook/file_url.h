#pragma once
// file:/// addresses for local paths, written so that spreadsheet programs keep them intact.
#include <string>
#include <string_view>

namespace workbook {

// The file:/// URL of an absolute path. Every byte other than an unreserved character
// (A-Z a-z 0-9 - . _ ~) and the separator "/" is percent-encoded, so blanks, accented letters
// (as their UTF-8 bytes), "#", "%" and "?" all reach the file name unchanged when followed.
std::string fileUrl(std::string_view absolutePath);

}  // namespace workbook
