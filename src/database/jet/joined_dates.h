#pragma once
// A date filter built from parts, cdate(day || '/' || month || '/' || year), runs row by row:
// SQLite would build the joined text as a value of its own (text conversions, an allocation
// per join) before cdate reads it. This rewrite hands the parts to cdate_joined instead, which
// joins and reads them in one call with the same result.
#include <string>
#include <string_view>

namespace database::jet {

// In the filters of an SQLite query text (after WHERE), every cdate whose one argument joins
// two or more plain column names or quoted literals with || becomes cdate_joined over those
// parts; everything else is copied unchanged. Result columns keep their names, since nothing
// outside a filter changes.
std::string fuseJoinedDates(std::string_view sql);

}  // namespace database::jet
