// Feeds arbitrary text to the Jet-dialect rewrite: it must finish in one pass without
// crashing, and rewriting its own output must change nothing (no "&" and no unquoted
// "Right(" is left behind, and the quoting of the rest is kept).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/jet/sql_dialect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  const std::string once = database::jet::translateJetSql(sql);
  if (database::jet::translateJetSql(once) != once) std::abort();
  return 0;
}
