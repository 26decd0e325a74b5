#include "database/access/access_reader.h"

#include <fcntl.h>
#include <iconv.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unistd.h>
// libmdb's header needs glib's declarations first.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "database/database_error.h"
#include "database/sqlite_failure.h"
#include "database/sqlite_handles.h"
#include "files/quiet_stderr.h"
#include "text/ascii_run.h"
#include "text/dates.h"
#include "text/text.h"
#include "text/valid_utf8.h"

namespace database::access {

namespace {

constexpr std::size_t kJet3PageSize = 2048;
constexpr std::size_t kJet4PageSize = 4096;
// The first page holds the header, the catalog lies on page 2: a real file has at least three.
constexpr std::size_t kMinimumPages = 3;
// The format version is the byte at 0x14; the highest that libmdb knows is Access 2019's.
constexpr std::size_t kVersionOffset = 0x14;
constexpr unsigned kNewestVersion = MDB_VER_ACCDB_2019;
// A memo starts with its length under two flags (stored in the row, or on one page of its own),
// then the page and row where it is stored.
constexpr std::uint32_t kMemoInline = 0x80000000;
constexpr std::uint32_t kMemoOnOnePage = 0x40000000;
constexpr std::uint32_t kMemoLengthMask = 0x3fffffff;
constexpr int kRowOffsetMask = 0x1fff;
// Rows whose offset carries this flag are not part of the table (libmdb skips them too).
constexpr int kRowSkippedFlag = 0x4000;
constexpr unsigned char kDataPage = 0x01;
// The page of the system table that lists every object of the file.
constexpr unsigned long kObjectsPage = 2;
// Object types in that list: a table of the file, and a link to a table of another Access file.
constexpr int kLocalTable = 1;
constexpr int kLinkedTable = 6;
constexpr int kMostLinksFollowed = 8;

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
  throw DatabaseError(
      "La base de datos " + text::inGuillemets(path) + " está dañada: " + what + ".",
      FailureCause::Damaged);
}

std::uint32_t littleEndian32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

// The page size of an Access file, from its first bytes and its size: the signature and the
// version must be known, and the file made of whole pages, enough to hold the catalog.
std::size_t checkedPageSize(const unsigned char* header, std::size_t available,
                            std::uint64_t fileSize, const std::string& path) {
  if (available <= kVersionOffset || (std::memcmp(header + 4, "Standard Jet DB", 15) != 0 &&
                                      std::memcmp(header + 4, "Standard ACE DB", 15) != 0))
    throw DatabaseError(
        "El archivo " + text::inGuillemets(path) + " no es una base de datos de Access.",
        FailureCause::Damaged);
  const unsigned version = header[kVersionOffset];
  if (version > kNewestVersion)
    throw DatabaseError("La base de datos " + text::inGuillemets(path) +
                        " es de una versión de Access que el programa no conoce.");
  const std::size_t pageSize = version == MDB_VER_JET3 ? kJet3PageSize : kJet4PageSize;
  if (fileSize < kMinimumPages * pageSize || fileSize % pageSize != 0)
    throw DatabaseError("La base de datos " + text::inGuillemets(path) +
                            " está incompleta o dañada: su tamaño no corresponde a un archivo de "
                            "Access completo.",
                        FailureCause::Damaged);
  return pageSize;
}

// Each byte of a text that is not valid UTF-8 becomes U+FFFD.
std::string validUtf8(std::string text) {
  if (text::validUtf8Prefix(text) == text.size()) return text;
  return text::withInvalidUtf8Replaced(text, "\xEF\xBF\xBD");
}

struct MdbClose {
  void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFree {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// An open Access file, read page by page (or from memory), with its warnings silenced.
class AccessFile {
 public:
  explicit AccessFile(const std::string& path) : path_(path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT)
        throw DatabaseError("No se encontró la base de datos " + text::inGuillemets(path) + ".",
                            FailureCause::NotFound);
      throw DatabaseError(
          "No se tiene permiso para leer la base de datos " + text::inGuillemets(path) + ".",
          FailureCause::NoPermission);
    }
    fd_.fd = fd;
    unsigned char header[0x20] = {};
    struct stat info {};
    const ssize_t got = ::fstat(fd, &info) == 0 ? ::pread(fd, header, sizeof header, 0) : -1;
    if (got < 0)
      throw DatabaseError("No se pudo leer la base de datos " + text::inGuillemets(path) + ".");
    pageSize_ = checkedPageSize(header, static_cast<std::size_t>(got),
                                static_cast<std::uint64_t>(info.st_size), path);
    pages_ = static_cast<std::size_t>(info.st_size) / pageSize_;
    mdb_.reset(mdb_open(path.c_str(), MDB_NOFLAGS));
    prepare();
  }

  AccessFile(unsigned char* data, std::size_t size, const std::string& path)
      : path_(path), image_(data) {
    pageSize_ = checkedPageSize(data, size, size, path);
    pages_ = size / pageSize_;
    mdb_.reset(mdb_open_buffer(data, size, MDB_NOFLAGS));
    prepare();
  }

  MdbHandle* mdb() const { return mdb_.get(); }
  const std::string& path() const { return path_; }
  std::size_t pages() const { return pages_; }

  // The bytes of one page, or nothing for a page outside the file. Pages are kept in a small
  // cache: memo pages are read in the order the rows were written, so neighbouring rows share
  // them, and one read of the file serves them all.
  const unsigned char* page(std::uint32_t number) const {
    if (number >= pages_) return nullptr;
    if (image_) return image_ + std::size_t(number) * pageSize_;
    CachedPage& slot = cache_[number % cache_.size()];
    if (slot.bytes.empty() || slot.number != number) {
      slot.bytes.resize(pageSize_);
      const auto offset = static_cast<off_t>(std::size_t(number) * pageSize_);
      if (::pread(fd_.fd, slot.bytes.data(), pageSize_, offset) !=
          static_cast<ssize_t>(pageSize_)) {
        slot.bytes.clear();
        return nullptr;
      }
      slot.number = number;
    }
    return slot.bytes.data();
  }

  // Puts page `number` in libmdb's page buffer, as mdb_read_pg does, from pages read ahead
  // many at a time (a table's pages mostly follow one another) instead of one read and one
  // look at the file's size a page. An encrypted file's pages go through libmdb, which decrypts
  // them. False for a page outside the file.
  bool loadPage(std::uint32_t number) const {
    MdbHandle* mdb = mdb_.get();
    const auto size = static_cast<std::size_t>(mdb->fmt->pg_size);
    if (mdb->f->db_key != 0 || size != pageSize_)
      return mdb_read_pg(mdb, number) == static_cast<ssize_t>(size);
    const unsigned char* bytes =
        image_ ? (number < pages_ ? image_ + std::size_t(number) * size : nullptr)
               : pageReadAhead(number);
    if (!bytes) return false;
    std::memcpy(mdb->pg_buf, bytes, size);
    mdb->cur_pg = number;
    mdb->cur_pos = 0;
    return true;
  }

 private:
  const unsigned char* pageReadAhead(std::uint32_t number) const {
    constexpr std::size_t kPagesReadAhead = 64;
    if (number >= pages_) return nullptr;
    if (number < aheadFirst_ || number - aheadFirst_ >= aheadCount_) {
      aheadCount_ = 0;
      if (ahead_.empty()) ahead_.resize(kPagesReadAhead * pageSize_);
      const std::size_t count = std::min<std::size_t>(kPagesReadAhead, pages_ - number);
      const ssize_t got = ::pread(fd_.fd, ahead_.data(), count * pageSize_,
                                  static_cast<off_t>(std::size_t(number) * pageSize_));
      if (got < static_cast<ssize_t>(pageSize_)) return nullptr;
      aheadFirst_ = number;
      aheadCount_ = static_cast<std::size_t>(got) / pageSize_;
    }
    return ahead_.data() + std::size_t(number - aheadFirst_) * pageSize_;
  }

  void prepare() {
    if (!mdb_) damaged(path_, "no se pudo leer su encabezado");
    // Text arrives as UTF-8 whatever the environment asks: Jet 4 and later store UTF-16 (read
    // with its surrogate pairs, which UCS-2 would turn into "??"), Jet 3 a Western European
    // code page unless MDB_JET3_CHARSET names another.
    const char* jet3 = std::getenv("MDB_JET3_CHARSET");
    const iconv_t converter =
        iconv_open("UTF-8", mdb_->f->jet_version == MDB_VER_JET3 ? (jet3 && *jet3 ? jet3 : "CP1252")
                                                                 : "UTF-16LE");
    if (converter != reinterpret_cast<iconv_t>(-1)) {
      iconv_close(mdb_->iconv_in);
      mdb_->iconv_in = converter;
    }
  }

  struct CachedPage {
    std::uint32_t number = 0;
    std::vector<unsigned char> bytes;
  };

  // libmdb writes English warnings about damaged input straight to the standard error; the
  // user gets the Spanish message instead.
  files::StandardErrorSilenced silenced_;
  std::string path_;
  struct Descriptor {
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd = -1;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  };

  Descriptor fd_;
  const unsigned char* image_ = nullptr;
  std::size_t pageSize_ = 0;
  std::size_t pages_ = 0;
  mutable std::array<CachedPage, 64> cache_;
  // The pages read ahead for loadPage(): aheadCount_ of them from aheadFirst_ on.
  mutable std::vector<unsigned char> ahead_;
  mutable std::uint32_t aheadFirst_ = 0;
  mutable std::size_t aheadCount_ = 0;
  std::unique_ptr<MdbHandle, MdbClose> mdb_;
};

// A text that libmdb allocated, as valid UTF-8; `limit` bounds a buffer that libmdb may have
// filled to its end without a terminating zero.
std::string takeText(char* text, std::size_t limit = std::string::npos) {
  std::string result(text ? text : "", text ? strnlen(text, limit) : 0);
  g_free(text);
  return validUtf8(std::move(result));
}

// Decimal text without trailing zeros after the point: "12.5000" -> "12.5", "3.0" -> "3".
std::string withoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A Jet date: whole days since 30 December 1899 (negative before it) and the time of day as
// the fraction's distance from the whole day, whatever the sign.
std::optional<std::string> jetDateText(double serial) {
  if (!std::isfinite(serial)) return std::nullopt;
  const double day = std::trunc(serial);
  const auto date = text::dateFromSerialDay(day);
  if (!date) return std::nullopt;
  std::string text = text::formatDayMonthYear(*date);
  long seconds = std::lround(std::fabs(serial - day) * 86400.0);
  if (seconds >= 86400) seconds = 86399;
  if (seconds != 0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    text += buffer;
  }
  return text;
}

// Money: a 64-bit count of ten-thousandths.
std::string moneyText(std::int64_t tenThousandths) {
  const bool negative = tenThousandths < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                           : static_cast<std::uint64_t>(tenThousandths);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return withoutTrailingZeros(buffer);
}

char* putUtf8(char* out, UChar32 code) {
  std::size_t written = 0;
  U8_APPEND_UNSAFE(out, written, code);
  return out + written;
}

// Jet 4 text as UTF-8. It is stored as UTF-16LE, or, after the mark FF FE, "compressed": runs
// of one-byte characters (U+0000 to U+00FF) and of UTF-16 units, a zero byte switching between
// them. Surrogate pairs become their character; a lone surrogate becomes U+FFFD. This is the
// conversion libmdb makes, without its cost and without its "?" for characters outside UCS-2.
void decodeJet4Text(const unsigned char* bytes, std::size_t size, std::string& text) {
  // Each stored byte gives at most three bytes of UTF-8 (a pair of four bytes gives four).
  text.resize(3 * size + 4);
  char* out = text.data();
  UChar32 high = 0;  // a high surrogate waiting for its pair
  auto unit = [&](UChar32 u) {
    if (high && U16_IS_TRAIL(u)) {
      out = putUtf8(out, U16_GET_SUPPLEMENTARY(high, u));
      high = 0;
      return;
    }
    if (high) out = putUtf8(out, 0xfffd);
    high = 0;
    if (U16_IS_LEAD(u))
      high = u;
    else
      out = putUtf8(out, U16_IS_TRAIL(u) ? 0xfffd : u);
  };
  const bool marked = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
  bool compressed = marked;
  for (std::size_t at = marked ? 2 : 0; at < size;) {
    if (marked && bytes[at] == 0) {
      compressed = !compressed;
      ++at;
    } else if (compressed && bytes[at] < 0x80 && !high) {
      // A run of ASCII, the bulk of most texts, is copied as it is.
      const std::size_t from = at;
      at += text::asciiRunWithoutNul(bytes + at, size - at);
      std::memcpy(out, bytes + from, at - from);
      out += at - from;
    } else if (compressed) {
      unit(bytes[at++]);
    } else if (at + 1 < size) {
      unit(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8);
      at += 2;
    } else {
      break;  // an odd byte at the end
    }
  }
  if (high) out = putUtf8(out, 0xfffd);
  text.resize(static_cast<std::size_t>(out - text.data()));
}

// One value of a row, in the kind its column keeps in the copy.
struct Value {
  enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;

  void setText(std::string value) {
    kind = Kind::Text;
    text = std::move(value);
  }
  void setText(std::optional<std::string> value) {
    if (value)
      setText(std::move(*value));
    else
      kind = Kind::Null;
  }
};

// A row's value under a name of its own where AccessRows::Value would hide it.
using RowValue = Value;

// The declared type of a column in the copy.
const char* declaredType(int columnType) {
  switch (columnType) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
      return "INTEGER";
    case MDB_FLOAT:
    case MDB_DOUBLE:
      return "REAL";
    case MDB_MONEY:
    case MDB_NUMERIC:
      return "NUMERIC";
    default:
      return "TEXT COLLATE NOCASE";
  }
}

// Raised for a row that cannot be decoded; the table's reading counts it as lost.
struct UnreadableRow {};

// One table of the file, walked page by page through its own map of pages. Pages that lie past
// the end of the file and rows that do not decode are counted, never silently dropped.
class AccessTable {
 public:
  AccessTable(const AccessFile& file, MdbCatalogEntry& entry)
      : file_(file),
        mdb_(file.mdb()),
        name_(validUtf8(entry.object_name)),
        table_(mdb_read_table(&entry)) {
    if (!table_ || !mdb_read_columns(table_.get()))
      damaged(file_.path(), "no se pudo leer la tabla " + text::inGuillemets(name_));
    const unsigned count = table_->num_cols;
    if (count == 0 || count > MDB_MAX_COLS || !table_->columns || table_->columns->len != count)
      damaged(file_.path(), "la tabla " + text::inGuillemets(name_) + " no tiene columnas válidas");
    for (unsigned c = 0; c < count; ++c) {
      columns_.push_back(static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, c)));
      columnNames_.push_back(validUtf8(columns_.back()->name));
    }
    fields_.resize(count);
    pages_ = dataPages();
  }

  const std::string& name() const { return name_; }
  const std::vector<std::string>& columnNames() const { return columnNames_; }
  int columnType(std::size_t column) const { return columns_[column]->col_type; }

  // From now on decodes only the columns marked in `wanted` (one mark per column); the others
  // read as Null.
  void decodeOnly(std::vector<char> wanted) { wanted_ = std::move(wanted); }

  // Reads the next row into `values`, one per column; false after the last row.
  bool next(std::vector<Value>& values) {
    while (true) {
      if (rowOnPage_ >= rowsOnPage_ && !nextPage()) return false;
      const int row = rowOnPage_++;
      int start = 0;
      std::size_t size = 0;
      if (mdb_find_row(mdb_, row, &start, &size) != 0) {
        ++unreadableRows_;
        continue;
      }
      if (start & kRowSkippedFlag) continue;
      try {
        decode(start & kRowOffsetMask, size, values);
        ++rowsRead_;
        return true;
      } catch (const UnreadableRow&) {
        ++unreadableRows_;
      }
    }
  }

  // After the last row: refuses a table that was not read whole.
  void checkComplete() const {
    const long long declared = table_->num_rows;
    if (unreadableRows_ == 0 && missingPages_ == 0 && rowsRead_ >= declared) return;
    const long long total = std::max(declared, rowsRead_ + unreadableRows_);
    throw DatabaseError("La tabla " + text::inGuillemets(name_) + " de la base de datos " +
                        text::inGuillemets(file_.path()) + " está dañada: " +
                        (rowsRead_ == 1 ? "se leyó " : "se leyeron ") + std::to_string(rowsRead_) +
                        " de " + text::countOf(total, "registro.", "registros."));
  }

 private:
  // The pages listed in the table's map: inline (a first page and a bitmap) or by reference
  // (bitmap pages, each covering (page size - 4) * 8 pages). An unknown kind of map, or a map
  // page that is not in the file, leaves every page of the file to be looked at.
  std::vector<std::uint32_t> dataPages() {
    const unsigned char* map = table_->usage_map;
    const std::size_t size = table_->map_sz;
    std::vector<std::uint32_t> pages;
    auto add = [&](std::uint64_t page) {
      if (page >= file_.pages())
        ++missingPages_;
      else
        pages.push_back(static_cast<std::uint32_t>(page));
    };
    auto addBits = [&](const unsigned char* bits, std::size_t bytes, std::uint64_t first) {
      for (std::size_t i = 0; i < bytes; ++i)
        for (int bit = 0; bit < 8; ++bit)
          if (bits[i] & (1u << bit)) add(first + i * 8 + static_cast<unsigned>(bit));
    };
    if (map && size >= 5 && map[0] == 0) {
      addBits(map + 5, size - 5, littleEndian32(map + 1));
      return pages;
    }
    const std::size_t pageSize = static_cast<std::size_t>(mdb_->fmt->pg_size);
    if (map && size >= 5 && map[0] == 1) {
      const std::vector<unsigned char> copy(map, map + size);
      for (std::size_t entry = 0; 1 + 4 * entry + 4 <= copy.size(); ++entry) {
        const std::uint32_t bitmapPage = littleEndian32(copy.data() + 1 + 4 * entry);
        if (bitmapPage == 0) continue;
        if (bitmapPage >= file_.pages() ||
            mdb_read_alt_pg(mdb_, bitmapPage) != mdb_->fmt->pg_size) {
          ++missingPages_;
          continue;
        }
        addBits(mdb_->alt_pg_buf + 4, pageSize - 4, std::uint64_t(entry) * (pageSize - 4) * 8);
      }
      return pages;
    }
    for (std::uint32_t page = 1; page < file_.pages(); ++page) pages.push_back(page);
    return pages;
  }

  bool nextPage() {
    while (nextPage_ < pages_.size()) {
      const std::uint32_t page = pages_[nextPage_++];
      if (!file_.loadPage(page)) {
        ++missingPages_;
        continue;
      }
      if (mdb_->pg_buf[0] != kDataPage ||
          littleEndian32(mdb_->pg_buf + 4) != table_->entry->table_pg)
        continue;
      rowsOnPage_ = mdb_pg_get_int16(mdb_, mdb_->fmt->row_count_offset);
      rowOnPage_ = 0;
      return true;
    }
    return false;
  }

  // libmdb reads a row's null mask and its table of variable-length columns backwards from the
  // row's end, as far as the row's own counts say, without checking that they stay inside the
  // row: a damaged count (or a row of no bytes) would make it read far outside the page. Jet 4
  // keeps two bytes a count and an offset; Jet 3 one, with a byte for each 256 bytes of the row
  // between the offsets and the count of variable-length columns.
  bool rowLayoutFits(int start, std::size_t size) const {
    const bool jet3 = mdb_->f->jet_version == MDB_VER_JET3;
    const long countSize = jet3 ? 1 : 2;
    if (size < static_cast<std::size_t>(countSize)) return false;
    const long first = start, last = start + static_cast<long>(size) - 1;
    const long columns = jet3 ? mdb_->pg_buf[start] : mdb_pg_get_int16(mdb_, start);
    const long nullMask = (columns + 7) / 8;
    if (last - nullMask + 1 < first + countSize) return false;
    if (table_->num_var_cols == 0) return true;
    const long countAt = last - nullMask - (countSize - 1);
    if (countAt < first + countSize) return false;
    if (jet3) {
      const long variable = mdb_->pg_buf[countAt];
      const long jumps = static_cast<long>(size - 1) / 256;
      return countAt - jumps - 1 - variable >= first;
    }
    const long variable = mdb_pg_get_int16(mdb_, static_cast<int>(countAt));
    return last - nullMask - 3 - 2 * variable >= first;
  }

  void decode(int start, std::size_t size, std::vector<Value>& values) {
    if (!rowLayoutFits(start, size)) throw UnreadableRow{};
    std::fill(fields_.begin(), fields_.end(), MdbField{});
    const int cracked = mdb_crack_row(table_.get(), start, size, fields_.data());
    if (cracked < 0) throw UnreadableRow{};
    for (Value& value : values) value.kind = Value::Kind::Null;
    values.resize(columns_.size());
    const std::size_t present = std::min(static_cast<std::size_t>(cracked), columns_.size());
    for (std::size_t f = 0; f < present; ++f) {
      const MdbField& field = fields_[f];
      if (field.colnum < 0 || static_cast<std::size_t>(field.colnum) >= columns_.size())
        throw UnreadableRow{};
      const auto column = static_cast<std::size_t>(field.colnum);
      if (wanted_.empty() || wanted_[column]) read(*columns_[column], field, values[column]);
    }
  }

  // The value of one field in the kind its column keeps.
  void read(const MdbColumn& column, const MdbField& field, Value& value) {
    if (column.col_type == MDB_BOOL)
      return value.setText(std::string(field.is_null ? "Falso" : "Verdadero"));
    if (field.is_null) return;
    const int pageSize = static_cast<int>(mdb_->fmt->pg_size);
    if (field.start < 0 || field.siz < 0 || field.start > pageSize ||
        field.siz > pageSize - field.start)
      throw UnreadableRow{};
    const unsigned char* bytes = mdb_->pg_buf + field.start;
    auto need = [&](int length) {
      if (field.siz < length) throw UnreadableRow{};
    };
    auto integer = [&](std::int64_t number) {
      value.kind = Value::Kind::Integer;
      value.integer = number;
    };
    auto real = [&](double number) {
      value.kind = Value::Kind::Real;
      value.real = number;
    };
    switch (column.col_type) {
      case MDB_BYTE:
        need(1);
        return integer(bytes[0]);
      case MDB_INT: {
        need(2);
        std::int16_t number;
        std::memcpy(&number, bytes, sizeof number);
        return integer(number);
      }
      case MDB_LONGINT:
      case MDB_COMPLEX: {
        need(4);
        std::int32_t number;
        std::memcpy(&number, bytes, sizeof number);
        return integer(number);
      }
      case MDB_FLOAT: {
        need(4);
        float number;
        std::memcpy(&number, bytes, sizeof number);
        // The single-precision value as a user reads it (0.1, not 0.100000001490116).
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(number));
        return real(std::strtod(buffer, nullptr));
      }
      case MDB_DOUBLE: {
        need(8);
        double number;
        std::memcpy(&number, bytes, sizeof number);
        return real(number);
      }
      case MDB_DATETIME: {
        need(8);
        double serial;
        std::memcpy(&serial, bytes, sizeof serial);
        return value.setText(jetDateText(serial));
      }
      case MDB_MONEY: {
        need(8);
        std::int64_t tenThousandths;
        std::memcpy(&tenThousandths, bytes, sizeof tenThousandths);
        return value.setText(moneyText(tenThousandths));
      }
      case MDB_NUMERIC:
        need(17);
        return value.setText(withoutTrailingZeros(
            takeText(mdb_numeric_to_string(mdb_, field.start, column.col_scale, column.col_prec))));
      case MDB_REPID:
        need(16);
        return value.setText(
            takeText(mdb_col_to_string(mdb_, mdb_->pg_buf, field.start, MDB_REPID, field.siz)));
      case MDB_TEXT:
      case MDB_MEMO: {
        if (mdb_->f->jet_version != MDB_VER_JET3) {
          if (column.col_type == MDB_TEXT) {
            value.kind = Value::Kind::Text;
            return decodeJet4Text(bytes, static_cast<std::size_t>(field.siz), value.text);
          }
          need(MDB_MEMO_OVERHEAD);
          const std::uint32_t header = littleEndian32(bytes);
          if (header & kMemoInline) {
            value.kind = Value::Kind::Text;
            return decodeJet4Text(bytes + MDB_MEMO_OVERHEAD,
                                  static_cast<std::size_t>(field.siz - MDB_MEMO_OVERHEAD),
                                  value.text);
          }
          if (header & kMemoOnOnePage) {
            const auto [memo, length] = rowOfPage(littleEndian32(bytes + 4));
            value.kind = Value::Kind::Text;
            return decodeJet4Text(memo, length, value.text);
          }
        }
        // libmdb converts into a buffer of the bind size and cuts what does not fit: make it
        // as large as the value can grow in UTF-8 (three bytes for each stored byte at most).
        std::size_t stored = static_cast<std::size_t>(field.siz);
        if (column.col_type == MDB_MEMO) {
          need(MDB_MEMO_OVERHEAD);
          const std::uint32_t header = littleEndian32(bytes);
          // A memo stored on pages of its own must point into the file.
          const std::uint32_t page = littleEndian32(bytes + 4) >> 8;
          if (!(header & kMemoInline) && (page == 0 || page >= file_.pages()))
            throw UnreadableRow{};
          // Nor can it be longer than the file.
          if ((header & kMemoLengthMask) > file_.pages() * std::size_t(mdb_->fmt->pg_size))
            throw UnreadableRow{};
          // libmdb reads up to the memo's length from a chain of pages, or a whole row of one
          // page, whichever the header claims.
          stored = std::max(
              {stored, std::size_t(header & kMemoLengthMask), std::size_t(mdb_->fmt->pg_size)});
        }
        const std::size_t bindSize = 3 * stored + 16;
        mdb_set_bind_size(mdb_, bindSize);
        return value.setText(
            takeText(mdb_col_to_string(mdb_, mdb_->pg_buf, field.start, column.col_type, field.siz),
                     bindSize));
      }
      case MDB_BINARY: {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (int i = 0; i < field.siz; ++i) {
          hex += digits[bytes[i] >> 4];
          hex += digits[bytes[i] & 0xf];
        }
        return value.setText(std::move(hex));
      }
      default:  // OLE objects and kinds that have no text form
        return;
    }
  }

  // The bytes of the row that a memo's page-and-row number names.
  std::pair<const unsigned char*, std::size_t> rowOfPage(std::uint32_t pageAndRow) const {
    const unsigned char* page = file_.page(pageAndRow >> 8);
    if (!page) throw UnreadableRow{};
    const std::size_t pageSize = static_cast<std::size_t>(mdb_->fmt->pg_size);
    const std::size_t offsets = mdb_->fmt->row_count_offset;
    const std::size_t row = pageAndRow & 0xff;
    const std::size_t rows = std::size_t(page[offsets]) | std::size_t(page[offsets + 1]) << 8;
    if (row >= rows || offsets + 2 + 2 * rows > pageSize) throw UnreadableRow{};
    auto offsetOf = [&](std::size_t r) {
      return (std::size_t(page[offsets + 2 + 2 * r]) | std::size_t(page[offsets + 3 + 2 * r])
                                                           << 8) &
             kRowOffsetMask;
    };
    const std::size_t start = offsetOf(row);
    const std::size_t end = row == 0 ? pageSize : offsetOf(row - 1);
    if (start > end || end > pageSize) throw UnreadableRow{};
    return {page + start, end - start};
  }

  const AccessFile& file_;
  MdbHandle* mdb_;
  std::string name_;
  std::unique_ptr<MdbTableDef, TableFree> table_;
  std::vector<MdbColumn*> columns_;
  std::vector<std::string> columnNames_;
  std::vector<MdbField> fields_;
  std::vector<char> wanted_;  // empty: every column
  std::vector<std::uint32_t> pages_;
  std::size_t nextPage_ = 0;
  int rowsOnPage_ = 0;
  int rowOnPage_ = 0;
  long long rowsRead_ = 0;
  long long unreadableRows_ = 0;
  long long missingPages_ = 0;
};

// One object of the file's list: a table of the file or a link to a table of another file.
struct FileObject {
  MdbCatalogEntry entry{};
  bool linked = false;
  std::string linkedFile;
  std::string linkedTable;
};

const std::string* textOf(const Value& value) {
  return value.kind == Value::Kind::Text && !value.text.empty() ? &value.text : nullptr;
}

// The tables and table links of the file, read from the system table MSysObjects (always on
// page 2). libmdb's own catalog reader also parses every object's property blocks, and a
// damaged block makes it loop for ever; the names, pages, types and link targets are all that
// is needed.
std::vector<FileObject> tablesOf(const AccessFile& file) {
  MdbCatalogEntry objects{};
  objects.mdb = file.mdb();
  objects.object_type = MDB_TABLE;
  objects.table_pg = kObjectsPage;
  std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
  AccessTable table(file, objects);
  const auto& names = table.columnNames();
  auto indexOf = [&](const char* wanted) -> std::optional<std::size_t> {
    for (std::size_t c = 0; c < names.size(); ++c)
      if (text::equalsIgnoringAsciiCase(names[c], wanted)) return c;
    return std::nullopt;
  };
  const auto id = indexOf("Id"), name = indexOf("Name"), type = indexOf("Type"),
             flags = indexOf("Flags"), database = indexOf("Database"),
             foreignName = indexOf("ForeignName");
  if (!id || !name || !type || !flags) damaged(file.path(), "su lista de tablas no es legible");
  std::vector<FileObject> tables;
  std::vector<Value> row;
  while (table.next(row)) {
    const std::string* objectName = textOf(row[*name]);
    if (row[*id].kind != Value::Kind::Integer || row[*type].kind != Value::Kind::Integer ||
        !objectName)
      continue;
    FileObject object;
    MdbCatalogEntry& entry = object.entry;
    entry.mdb = file.mdb();
    entry.object_type = static_cast<int>(row[*type].integer & 0x7f);
    entry.table_pg = static_cast<unsigned long>(row[*id].integer & 0x00ffffff);
    entry.flags =
        row[*flags].kind == Value::Kind::Integer ? static_cast<int>(row[*flags].integer) : 0;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", objectName->c_str());
    if (mdb_is_system_table(&entry)) continue;
    if (entry.object_type == kLocalTable && entry.table_pg != 0) {
      tables.push_back(std::move(object));
    } else if (entry.object_type == kLinkedTable && database && foreignName) {
      const std::string* target = textOf(row[*database]);
      const std::string* targetTable = textOf(row[*foreignName]);
      if (!target || !targetTable) continue;
      object.linked = true;
      object.linkedFile = *target;
      object.linkedTable = *targetTable;
      tables.push_back(std::move(object));
    }
  }
  return tables;
}

// The file a link points to: its stored path when it exists here, otherwise a file of the same
// name (letter case aside, as on Windows) in the folder of the file that holds the link.
std::optional<std::string> linkedFileHere(const std::string& stored,
                                          const std::string& linkingFile) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!stored.empty() && fs::is_regular_file(stored, error)) return stored;
  const std::string name = stored.substr(stored.find_last_of("\\/") + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const fs::path folder = fs::path(linkingFile).parent_path();
  const fs::path besides = (folder.empty() ? fs::path(".") : folder) / name;
  if (fs::is_regular_file(besides, error)) return besides.string();
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
       !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (text::asciiLower(candidate) == text::asciiLower(name) && it->is_regular_file(error))
      return it->path().string();
  }
  return std::nullopt;
}

// Rows handed from the thread that reads the Access file to the one that writes the copy, a
// batch at a time. Batches go back and forth between the two, so the values' buffers are
// reused rather than allocated for every row.
class RowHandOver {
 public:
  static constexpr std::size_t kRowsPerBatch = 256;
  using Batch = std::vector<std::vector<Value>>;

  RowHandOver() : empty_(kBatches) {
    for (Batch& batch : empty_) batch.resize(kRowsPerBatch);
  }

  // Reader's side: an empty batch to fill; nothing once the writer has stopped.
  std::optional<Batch> emptyBatch() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !empty_.empty() || stopped_; });
    if (stopped_) return std::nullopt;
    Batch batch = std::move(empty_.back());
    empty_.pop_back();
    return batch;
  }
  // Reader's side: the first `rows` rows of `batch` to write.
  void fullBatch(Batch batch, std::size_t rows) {
    const std::lock_guard lock(mutex_);
    full_.push_back({std::move(batch), rows});
    changed_.notify_all();
  }
  // Reader's side: no more rows; `failure` when the reading failed.
  void finish(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    failure_ = failure;
    changed_.notify_all();
  }

  // Writer's side: the next rows to write; nothing after the last, or the reader's failure thrown.
  std::optional<std::pair<Batch, std::size_t>> nextBatch() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !full_.empty() || finished_; });
    if (full_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return std::nullopt;
    }
    auto next = std::move(full_.front());
    full_.pop_front();
    return next;
  }
  // Writer's side: `batch` written, ready to be filled again.
  void giveBack(Batch batch) {
    const std::lock_guard lock(mutex_);
    empty_.push_back(std::move(batch));
    changed_.notify_all();
  }
  // Writer's side: no more rows are wanted (the copy failed).
  void stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kBatches = 4;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch> empty_;
  std::deque<std::pair<Batch, std::size_t>> full_;
  bool finished_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

// Reads every row of `table` into batches for the writer, then checks that the table was read
// whole; a failure goes to the writer after the rows read before it.
void readRows(AccessTable& table, RowHandOver& handOver) {
  try {
    while (auto batch = handOver.emptyBatch()) {
      std::size_t rows = 0;
      try {
        while (rows < RowHandOver::kRowsPerBatch && table.next((*batch)[rows])) ++rows;
      } catch (...) {
        handOver.fullBatch(std::move(*batch), rows);
        throw;
      }
      handOver.fullBatch(std::move(*batch), rows);
      if (rows < RowHandOver::kRowsPerBatch) {
        table.checkComplete();
        break;
      }
    }
    handOver.finish(nullptr);
  } catch (...) {
    handOver.finish(std::current_exception());
  }
}

// Binds one row's values to the insert's parameters.
void bindRow(sqlite3_stmt* insert, const std::vector<Value>& row) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    const int slot = static_cast<int>(c + 1);
    switch (row[c].kind) {
      case Value::Kind::Null:
        sqlite3_bind_null(insert, slot);
        break;
      case Value::Kind::Integer:
        sqlite3_bind_int64(insert, slot, row[c].integer);
        break;
      case Value::Kind::Real:
        sqlite3_bind_double(insert, slot, row[c].real);
        break;
      case Value::Kind::Text:
        sqlite3_bind_text(insert, slot, row[c].text.data(), static_cast<int>(row[c].text.size()),
                          SQLITE_STATIC);
        break;
    }
  }
}

// Copies the rows of `table` into a new table `name` of `target`. Reading and decoding the
// Access rows costs about as much as SQLite's inserts: a second thread reads while this one
// writes.
void copyTable(AccessTable& table, const std::string& name, sqlite3* target,
               const std::string& path) {
  auto fail = [&] {
    // Said in Spanish: SQLite's own text never reaches the user.
    const int code = sqlite3_extended_errcode(target);
    const std::string cause = (code & 0xff) == SQLITE_FULL    ? "no queda espacio en el disco"
                              : (code & 0xff) == SQLITE_IOERR ? "falló la escritura en el disco"
                              : (code & 0xff) == SQLITE_NOMEM
                                  ? "no hay memoria suficiente"
                                  : "error " + std::to_string(code) + " de SQLite";
    throw DatabaseError("No se pudo copiar la tabla " + text::inGuillemets(table.name()) +
                            " de la base de datos " + text::inGuillemets(path) + " (" + cause +
                            ").",
                        failureCause(code));
  };
  std::string create = "CREATE TABLE " + text::sqlIdentifier(name) + " (";
  std::string insert = "INSERT INTO " + text::sqlIdentifier(name) + " VALUES (";
  for (std::size_t c = 0; c < table.columnNames().size(); ++c) {
    create += (c ? ", " : "") + text::sqlIdentifier(table.columnNames()[c]) + " " +
              declaredType(table.columnType(c));
    insert += c ? ", ?" : "?";
  }
  if (sqlite3_exec(target, (create + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
  StatementHandle statement;
  if (prepareSqlite(target, insert + ")", statement) != SQLITE_OK) fail();
  RowHandOver handOver;
  std::jthread reader([&] { readRows(table, handOver); });
  try {
    while (auto batch = handOver.nextBatch()) {
      for (std::size_t r = 0; r < batch->second; ++r) {
        sqlite3_reset(statement.get());
        bindRow(statement.get(), batch->first[r]);
        if (sqlite3_step(statement.get()) != SQLITE_DONE) fail();
      }
      handOver.giveBack(std::move(batch->first));
    }
  } catch (...) {
    handOver.stop();
    throw;
  }
}

// Runs `copy` inside one transaction of `target`, so that a refused table leaves nothing.
template <typename Copy>
void inTransaction(sqlite3* target, const std::string& path, Copy&& copy) {
  SqliteTransaction transaction(target);
  if (transaction.begin() != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " +
                        text::inGuillemets(path) + ".");
  copy();
  // The cause goes with the error: the rollback that follows leaves the connection's own behind.
  if (const int committed = transaction.commit(); committed != SQLITE_OK)
    throw DatabaseError(
        "No se pudo preparar la copia de la base de datos " + text::inGuillemets(path) + ".",
        failureCause(committed));
}

void copyEveryTable(const AccessFile& file, sqlite3* target) {
  inTransaction(target, file.path(), [&] {
    for (FileObject& object : tablesOf(file)) {
      if (object.linked) continue;
      AccessTable table(file, object.entry);
      copyTable(table, table.name(), target, file.path());
    }
  });
}

// The local table of `source` among the objects of `file`. Throws DatabaseError when the file
// has none of that name.
FileObject localTable(const AccessFile& file, const AccessTableSource& source) {
  for (FileObject& object : tablesOf(file))
    if (!object.linked &&
        text::asciiLower(validUtf8(object.entry.object_name)) == text::asciiLower(source.table))
      return std::move(object);
  throw DatabaseError("La base de datos " + text::inGuillemets(source.path) +
                      " no contiene la tabla " + text::inGuillemets(source.table) + ".");
}

}  // namespace

std::optional<AccessTableSource> locateAccessTable(const std::string& path,
                                                   const std::string& table) {
  AccessTableSource source{path, table};
  for (int links = 0; links <= kMostLinksFollowed; ++links) {
    const AccessFile file(source.path);
    std::optional<FileObject> found;
    for (FileObject& object : tablesOf(file))
      if (text::asciiLower(validUtf8(object.entry.object_name)) == text::asciiLower(source.table))
        found = std::move(object);
    if (!found) return std::nullopt;
    if (!found->linked) return AccessTableSource{source.path, validUtf8(found->entry.object_name)};
    const auto linked = linkedFileHere(found->linkedFile, source.path);
    if (!linked)
      throw DatabaseError("La tabla " + text::inGuillemets(table) + " de " +
                          text::inGuillemets(path) + " es un vínculo a " +
                          text::inGuillemets(found->linkedFile) +
                          ", que no se encuentra. Copie ese archivo junto al programa.");
    source = {*linked, found->linkedTable};
  }
  throw DatabaseError("La tabla " + text::inGuillemets(table) + " de " + text::inGuillemets(path) +
                      " es un vínculo que pasa por demasiados archivos.");
}

void copyAccessTable(const AccessTableSource& source, const std::string& name, sqlite3* target) {
  const AccessFile file(source.path);
  FileObject object = localTable(file, source);
  inTransaction(target, file.path(), [&] {
    AccessTable table(file, object.entry);
    copyTable(table, name, target, file.path());
  });
}

struct AccessRows::Impl {
  explicit Impl(const AccessTableSource& source)
      : file(source.path), object(localTable(file, source)), table(file, object.entry) {}
  AccessFile file;
  FileObject object;  // the table reads its catalog entry
  AccessTable table;
  std::vector<std::size_t> selected;
  std::vector<RowValue> row;
  std::vector<std::string> digits;  // the selected integers' texts
};

AccessRows::AccessRows(const AccessTableSource& source) : impl_(std::make_unique<Impl>(source)) {}
AccessRows::~AccessRows() = default;

const std::vector<std::string>& AccessRows::columnNames() const {
  return impl_->table.columnNames();
}

const char* AccessRows::declaredType(std::size_t position) const {
  return access::declaredType(impl_->table.columnType(position));
}

bool AccessRows::select(const std::vector<std::size_t>& positions) {
  AccessTable& table = impl_->table;
  std::vector<char> wanted(table.columnNames().size(), 0);
  for (const std::size_t position : positions) {
    if (position >= wanted.size()) return false;
    const std::string_view type = declaredType(position);
    if (type == "REAL" || type == "NUMERIC") return false;
    wanted[position] = 1;
  }
  table.decodeOnly(std::move(wanted));
  impl_->selected = positions;
  impl_->digits.assign(positions.size(), {});
  return true;
}

bool AccessRows::next() {
  if (impl_->table.next(impl_->row)) return true;
  impl_->table.checkComplete();
  return false;
}

AccessRows::Value AccessRows::value(std::size_t index) const {
  const RowValue& value = impl_->row[impl_->selected[index]];
  switch (value.kind) {
    case RowValue::Kind::Text:
      return {StorageClass::Text, value.text};
    case RowValue::Kind::Integer: {
      std::string& digits = impl_->digits[index];
      digits = std::to_string(value.integer);
      return {StorageClass::Integer, digits, value.integer};
    }
    default:  // Null; select() leaves out the columns that hold reals
      return {StorageClass::Null, {}};
  }
}

void copyAccessTables(const std::string& path, sqlite3* target) {
  copyEveryTable(AccessFile(path), target);
}

void copyAccessImage(const unsigned char* data, std::size_t size, const std::string& path,
                     sqlite3* target) {
  // libmdb reads the buffer in place; it takes it writable in its signature only.
  std::vector<unsigned char> image(data, data + size);
  copyEveryTable(AccessFile(image.data(), image.size(), path), target);
}

}  // namespace database::access
