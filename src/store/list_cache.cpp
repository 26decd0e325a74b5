#include "store/list_cache.h"

#include <array>
#include <charconv>

#include "database/sqlite_file.h"
#include "files/cached_files.h"
#include "files/file_identity.h"

namespace store {

namespace {

// Raised with every change to what the lists hold or how an entry is written.
constexpr std::string_view kEntryHeader = "propuestario-listas 1\n";
// No real entry comes near this; a larger file is not an entry.
constexpr std::uintmax_t kMaxEntryBytes = 256u << 20;

// The five lists in the order an entry holds them.
template <typename Lists>
auto listsOf(Lists& lists) {
  return std::array{&lists.legislaturas, &lists.temasGenerales, &lists.partidos, &lists.instancias,
                    &lists.legislaciones};
}

// Reads an entry's parts in order; any part out of shape makes the whole entry unusable.
class EntryReader {
 public:
  explicit EntryReader(std::string_view text) : text_(text) {}
  bool literal(std::string_view expected) {
    if (!ok_ || text_.substr(at_, expected.size()) != expected) return ok_ = false;
    at_ += expected.size();
    return true;
  }
  std::size_t number() {
    std::size_t value = 0;
    const char* begin = text_.data() + at_;
    const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value);
    if (!ok_ || error != std::errc() || end == begin) {
      ok_ = false;
      return 0;
    }
    at_ += static_cast<std::size_t>(end - begin);
    literal("\n");
    return value;
  }
  // A text written as its length, a line break, its bytes and a line break.
  std::string text() {
    const std::size_t length = number();
    if (!ok_ || length > text_.size() - at_) {
      ok_ = false;
      return {};
    }
    std::string value(text_.substr(at_, length));
    at_ += length;
    literal("\n");
    return value;
  }
  bool finished() const { return ok_ && at_ == text_.size(); }
  bool ok() const { return ok_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void appendText(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += '\n';
  out += text;
  out += '\n';
}

}  // namespace

ListCache::ListCache(std::optional<files::CachedFiles> cache, std::string collationVersion,
                     std::chrono::milliseconds settle)
    : cache_(std::move(cache)), collationVersion_(std::move(collationVersion)), settle_(settle) {}

ListCache::ListCache(const std::string& folder, std::string collationVersion,
                     std::chrono::milliseconds settle)
    : ListCache(files::CachedFiles::in(folder), std::move(collationVersion), settle) {}

std::optional<ListCache::Entry> ListCache::entryFor(const std::string& file,
                                                    const std::string& state) const {
  if (!cache_) return std::nullopt;
  auto source = files::cacheSourceOf(file, state);
  if (!source) return std::nullopt;
  std::string name = files::keptFileName("listas", *source, "txt");
  return Entry{std::move(name), std::move(*source)};
}

std::optional<std::string> ListCache::stateFor(const std::string& file) const {
  if (file.empty()) return std::nullopt;
  // Changes written to the log and not yet to the file would go unseen in its state.
  if (database::hasPendingWal(file)) return std::nullopt;
  const auto state = files::settledFileState(file, settle_);
  if (!state) return std::nullopt;
  return *state + "|" + collationVersion_;
}

std::optional<CriteriaLists> ListCache::load(const std::string& file,
                                             const std::string& state) const {
  const auto entry = entryFor(file, state);
  if (!entry) return std::nullopt;
  const auto content = cache_->read(entry->name, entry->source, kMaxEntryBytes);
  if (!content) return std::nullopt;
  const std::string& text = *content;
  EntryReader reader(text);
  if (!reader.literal(kEntryHeader) || reader.text() != file || reader.text() != state)
    return std::nullopt;
  CriteriaLists lists;
  for (std::vector<std::string>* list : listsOf(lists)) {
    const std::size_t entries = reader.number();
    for (std::size_t i = 0; i < entries && reader.ok(); ++i) list->push_back(reader.text());
  }
  if (!reader.finished()) return std::nullopt;
  return lists;
}

void ListCache::save(const std::string& file, const std::string& state,
                     const CriteriaLists& lists) const {
  if (stateFor(file) != state) return;  // changed while it was read
  std::string out(kEntryHeader);
  appendText(out, file);
  appendText(out, state);
  for (const std::vector<std::string>* list : listsOf(lists)) {
    out += std::to_string(list->size());
    out += '\n';
    for (const std::string& entry : *list) appendText(out, entry);
  }
  const auto entry = entryFor(file, state);
  if (!entry) return;
  try {
    cache_->save(entry->name, entry->source, out);
  } catch (const files::CachedFileError& error) {
    // Without an entry the lists are read from the table next time.
    if (files::isNoRoomError(error.error())) files::announceNoRoom(error.error(), cache_->folder());
  }
}

CriteriaLists ListCache::cachedOrRead(const std::string& file,
                                      const std::function<CriteriaLists()>& read) const {
  const auto state = stateFor(file);
  if (state) {
    if (auto cached = load(file, *state)) return std::move(*cached);
  }
  CriteriaLists lists = read();
  if (state) save(file, *state, lists);
  return lists;
}

}  // namespace store
