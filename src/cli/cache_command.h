#pragma once
// propuestario-cli cache: what the program stores in the user's cache folder, and emptying it.

namespace cli {

// Lists the cached files (the most recently used first) or, with `empty`, removes them. Returns
// the exit code.
int runCache(bool empty);

}  // namespace cli
