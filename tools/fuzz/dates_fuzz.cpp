// Feeds arbitrary text to the date readers of the search fields and of the database's cdate:
// they must answer in one pass without crashing, and any date they accept must be a real day
// that reads back the same once written as the calendar writes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/dates.h"

namespace {

void checkAccepted(const std::optional<platform::CivilDate>& date) {
  if (!date) return;
  if (!platform::isValidDate(*date)) std::abort();
  if (platform::parseCalendarDate(platform::formatDayMonthYear(*date)) != date) std::abort();
  if (platform::parseDayFirstDate(platform::formatIso(*date)) != date) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto calendar = platform::parseCalendarDate(text);
  const auto dayFirst = platform::parseDayFirstDate(text);
  checkAccepted(calendar);
  checkAccepted(dayFirst);
  // Whatever the search fields accept, the database's conversion reads as the same day.
  if (calendar && dayFirst != calendar) std::abort();
  return 0;
}
