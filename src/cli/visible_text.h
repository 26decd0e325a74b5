#pragma once
// Texts from a database shown on a terminal, one entry a line: nothing in them can break the
// line or reach the terminal as a command.
#include <string>
#include <string_view>

namespace cli {

// `text` on one line: a line break shows as "↵" (CR LF as one), a tab stays, and every other
// control character (C0, DEL, C1) shows as a visible escape such as "\x1b" or "\u009b", so
// that an escape sequence stored in the data never retitles, clears or colours the terminal.
std::string onOneLine(std::string_view text);

}  // namespace cli
