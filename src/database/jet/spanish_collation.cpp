#include "database/jet/spanish_collation.h"

#include <unicode/ucol.h>
#include <unicode/uversion.h>

#include "database/database_error.h"

namespace database::jet {

UCollator* openSpanishCollator() {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("es", &status);
  if (U_FAILURE(status)) return nullptr;
  ucol_setStrength(collator, UCOL_SECONDARY);
  return collator;
}

SpanishCollation::SpanishCollation() : collator_(openSpanishCollator()) {
  if (!collator_) throw DatabaseError("No se pudo preparar el orden alfabético del español.");
}

SpanishCollation::~SpanishCollation() { ucol_close(collator_); }

int compareSpanish(const UCollator* collator, std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                   static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return 0;
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

int SpanishCollation::compare(std::string_view a, std::string_view b) const {
  return compareSpanish(collator_, a, b);
}

std::string SpanishCollation::version() const {
  UVersionInfo version;
  ucol_getVersion(collator_, version);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  return text;
}

}  // namespace database::jet
