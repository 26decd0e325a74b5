// Feeds arbitrary text to the date readers of the search fields and of the database's cdate:
// they must answer in one pass without crashing, and any date they accept must be a real day
// that reads back the same once written as the calendar writes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/dates.h"

namespace {

void checkAccepted(const std::optional<text::CivilDate>& date) {
  if (!date) return;
  if (!text::isValidDate(*date)) std::abort();
  if (text::parseCalendarDate(text::formatDayMonthYear(*date)) != date) std::abort();
  if (text::parseDayFirstDate(text::formatIso(*date)) != date) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto calendar = text::parseCalendarDate(text);
  const auto dayFirst = text::parseDayFirstDate(text);
  checkAccepted(calendar);
  checkAccepted(dayFirst);
  // Whatever the search fields accept, the database's conversion reads as the same day.
  if (calendar && dayFirst != calendar) std::abort();
  return 0;
}
