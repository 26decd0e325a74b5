#include "files/cached_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "files/content_hash.h"
#include "files/file_identity.h"
#include "files/output_file.h"
#include "files/private_folder.h"
#include "files/program_folder.h"
#include "text/text.h"

namespace files {

namespace {

// A cached file ends with its check: the check's text, its length as 16 hexadecimal digits, and
// this mark. SQLite reads a database's size from its header and never looks past it, so a
// copy holds its check in itself; the file, check and all, takes its name in one step.
constexpr std::string_view kCheckHeader = "propuestario-guardado 1\n";
constexpr std::string_view kTrailerMark = "\npropuestario-guardado\n";
constexpr std::size_t kLengthDigits = 16;
constexpr std::size_t kTrailerTail = kLengthDigits + kTrailerMark.size();
constexpr std::string_view kPartialMark = ".partial-";
// A kept file's seal: "NAME.sello", made from the kept file in the state it was hashed in.
constexpr const char* kSealMark = ".sello";
constexpr const char* kSealIdentity = "sello";
constexpr std::size_t kMaxCheckBytes = 1 << 16;
// The coarsest time stamps in use (FAT's) tick every two seconds.
constexpr auto kTimeStampResolution = std::chrono::seconds(2);
// A partial file younger than this may belong to a process that is just starting to write it.
constexpr auto kPartialAge = std::chrono::minutes(1);

// What a check records.
struct Check {
  CacheSource source;
  std::string contentHash;
  std::uintmax_t bytes = 0;  // of the content, the check not counted
  bool provisional = false;
  std::string sourceHash;  // the source's content when it was read, for a provisional file
};

void appendField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += '\n';
  out += field;
  out += '\n';
}

std::string trailerOf(const Check& check) {
  std::string text(kCheckHeader);
  for (std::string_view field :
       {std::string_view(check.source.path), std::string_view(check.source.state),
        std::string_view(check.source.identity), std::string_view(check.contentHash),
        std::string_view(check.sourceHash)})
    appendField(text, field);
  appendField(text, std::to_string(check.bytes));
  appendField(text, check.provisional ? "1" : "0");
  char length[kLengthDigits + 1];
  std::snprintf(length, sizeof length, "%016zx", text.size());
  return text + length + std::string(kTrailerMark);
}

std::optional<Check> decode(std::string_view text) {
  if (!text.starts_with(kCheckHeader)) return std::nullopt;
  std::size_t at = kCheckHeader.size();
  auto field = [&]() -> std::optional<std::string> {
    std::size_t length = 0;
    const char* begin = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(begin, last, length);
    if (error != std::errc() || end == begin || end == last || *end != '\n') return std::nullopt;
    at += static_cast<std::size_t>(end - begin) + 1;
    if (length >= text.size() - at || text[at + length] != '\n') return std::nullopt;
    std::string value(text.substr(at, length));
    at += length + 1;
    return value;
  };
  Check check;
  for (std::string* target : {&check.source.path, &check.source.state, &check.source.identity,
                              &check.contentHash, &check.sourceHash}) {
    auto value = field();
    if (!value) return std::nullopt;
    *target = std::move(*value);
  }
  const auto bytes = field();
  const auto provisional = field();
  if (!bytes || !provisional || at != text.size()) return std::nullopt;
  const auto [end, error] =
      std::from_chars(bytes->data(), bytes->data() + bytes->size(), check.bytes);
  if (error != std::errc() || end != bytes->data() + bytes->size()) return std::nullopt;
  check.provisional = *provisional == "1";
  return check;
}

bool readAt(int fd, char* into, std::size_t length, off_t at) {
  while (length > 0) {
    const ssize_t n = ::pread(fd, into, length, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    length -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

// Writes all of `data` at `at`; false with errno set when it cannot.
bool writeAt(int fd, std::string_view data, off_t at) {
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd, data.data(), data.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

// A file of the folder opened without following a link, when it is the user's alone.
int openPrivate(const std::string& path, int flags = O_RDONLY) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!isPrivateFile(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The check at the end of the open cached file, and the file's state.
struct Trailer {
  Check check;
  struct stat info {};
};

std::optional<Trailer> readTrailer(int fd) {
  Trailer trailer;
  if (::fstat(fd, &trailer.info) != 0) return std::nullopt;
  const auto size = static_cast<std::uintmax_t>(trailer.info.st_size);
  if (size < kTrailerTail) return std::nullopt;
  std::string tail(kTrailerTail, '\0');
  if (!readAt(fd, tail.data(), tail.size(), static_cast<off_t>(size - kTrailerTail)) ||
      !std::string_view(tail).ends_with(kTrailerMark))
    return std::nullopt;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(tail.data(), tail.data() + kLengthDigits, length, 16);
  if (error != std::errc() || end != tail.data() + kLengthDigits || length > kMaxCheckBytes ||
      length > size - kTrailerTail)
    return std::nullopt;
  std::string text(length, '\0');
  if (!readAt(fd, text.data(), length, static_cast<off_t>(size - kTrailerTail - length)))
    return std::nullopt;
  auto check = decode(text);
  if (!check || check->bytes != size - kTrailerTail - length) return std::nullopt;
  trailer.check = std::move(*check);
  return trailer;
}

// Whether the source was last modified so recently that a change in the same time-stamp tick
// would have left its state as it is.
bool changedRecently(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return true;
  const auto modified =
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return std::chrono::system_clock::now().time_since_epoch() - modified < kTimeStampResolution;
}

// Whether a check made for `source` still holds for it. A provisional one is held against the
// source's content; found unchanged once its time stamps are old enough, it is settled, and
// `settled` is set so that the caller records that.
bool holdsFor(Check& check, const CacheSource& source, bool& settled) {
  settled = false;
  if (check.source.path != source.path || check.source.state != source.state ||
      check.source.identity != source.identity)
    return false;
  if (!check.provisional) return true;
  if (contentHash(source.path) != check.sourceHash) return false;
  if (!changedRecently(source.path)) {
    check.provisional = false;
    settled = true;
  }
  return true;
}

// Cached files whose content this process has hashed already: a large copy opened several times
// in one run is read for its hash once.
class VerifiedContents {
 public:
  bool has(const std::string& stamp, const std::string& hash) {
    const std::lock_guard lock(mutex_);
    return verified_.count(stamp + "|" + hash) > 0;
  }
  void add(const std::string& stamp, const std::string& hash) {
    const std::lock_guard lock(mutex_);
    verified_.insert(stamp + "|" + hash);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> verified_;
};

VerifiedContents& verifiedContents() {
  static VerifiedContents contents;
  return contents;
}

bool contentIntact(int fd, const Trailer& trailer) {
  const std::string stamp = stateOf(trailer.info);
  if (verifiedContents().has(stamp, trailer.check.contentHash)) return true;
  if (contentHash(fd, trailer.check.bytes) != trailer.check.contentHash) return false;
  verifiedContents().add(stamp, trailer.check.contentHash);
  return true;
}

// When the cached file was last used: the system records a reading in its access time (at most
// once a day on most mounts) without changing its state; a file never read since it was made
// was last used then. Nothing is written to record a use, so a file's state stays what it was.
std::time_t lastUseOf(const struct stat& info) {
  return std::max(info.st_atim.tv_sec, info.st_mtim.tv_sec);
}

// Writes `content` as the file `path` of the folder, whole or not at all.
void writeWhole(const std::string& folder, const std::string& path, std::string_view content) {
  std::string partial = path + std::string(kPartialMark) + "XXXXXX";
  const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
  if (fd < 0) throw CachedFileError(errno, fileErrorCause(errno, folder));
  const int written = writeAt(fd, content, 0) ? 0 : errno;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  const int error = written != 0                                   ? written
                    : closed != 0                                  ? closed
                    : ::rename(partial.c_str(), path.c_str()) == 0 ? 0
                                                                   : errno;
  if (error != 0) {
    ::unlink(partial.c_str());
    throw CachedFileError(error, fileErrorCause(error, folder));
  }
}

// Records that a provisional cached file is settled: its check rewritten in place, the content
// untouched (a reader that has it open reads on unharmed).
void settle(const std::string& path, const Check& check) {
  const int fd = openPrivate(path, O_RDWR);
  if (fd < 0) return;
  if (::ftruncate(fd, static_cast<off_t>(check.bytes)) == 0)
    writeAt(fd, trailerOf(check), static_cast<off_t>(check.bytes));
  ::close(fd);
}

bool isPartial(std::string_view name) { return name.find(kPartialMark) != std::string_view::npos; }

bool isSeal(std::string_view name) { return name.ends_with(kSealMark); }

// Whether a process holds the file's lock (writes it now).
bool isHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool isOld(const struct stat& info) {
  const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
  return std::chrono::system_clock::now() - modified > kPartialAge;
}

// The check of the cached file `path`, when it is the user's and has one. Looking is no use of
// the file: its access time stays.
std::optional<Trailer> trailerOf(const std::string& path) {
  const int fd = openPrivate(path, O_RDONLY | O_NOATIME);
  if (fd < 0) return std::nullopt;
  auto trailer = readTrailer(fd);
  ::close(fd);
  return trailer;
}

}  // namespace

std::optional<CacheSource> cacheSourceOf(const std::string& path, const std::string& identity) {
  std::error_code error;
  const std::string canonical = std::filesystem::canonical(path, error).string();
  if (error) return std::nullopt;
  const auto state = fileState(canonical);
  if (!state) return std::nullopt;
  return CacheSource{canonical, *state, identity};
}

std::string keptFileName(std::string_view prefix, const CacheSource& source,
                         std::string_view extension) {
  return std::string(prefix) + "-" + stableHash(source.path) + "." + std::string(extension);
}

std::optional<KeptPlace> keptPlaceOf(const std::string& dataFile, const std::string& identity,
                                     std::string_view prefix, std::string_view extension) {
  if (dataFile.empty()) return std::nullopt;
  auto cache = CachedFiles::user();
  if (!cache) return std::nullopt;
  auto source = cacheSourceOf(dataFile, identity);
  if (!source) return std::nullopt;
  std::string name = keptFileName(prefix, *source, extension);
  return KeptPlace{std::move(*cache), std::move(*source), std::move(name)};
}

bool isNoRoomError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

void announceNoRoom(int error, const std::string& folder) {
  static std::once_flag once;
  std::call_once(once, [&] {
    const std::string line = "Aviso: no se guardó una copia de trabajo en la carpeta de caché " +
                             text::inGuillemets(folder) + " (" + fileErrorCause(error, folder) +
                             "); se trabaja con una copia temporal.\n";
    std::fputs(line.c_str(), stderr);
  });
}

std::optional<CachedFiles> CachedFiles::in(const std::string& folder) {
  auto checked = privateFolder(folder);
  if (!checked) return std::nullopt;
  return CachedFiles(std::move(*checked));
}

std::optional<CachedFiles> CachedFiles::user() {
  const auto folder = cacheFolder();
  if (!folder) return std::nullopt;
  CachedFiles cache(*folder);
  static std::once_flag cleaned;
  std::call_once(cleaned, [&] { cache.clean(); });
  return cache;
}

std::optional<std::string> CachedFiles::find(const std::string& name,
                                             const CacheSource& source) const {
  const std::string path = folder_ + "/" + name;
  const int fd = openPrivate(path);
  if (fd < 0) return std::nullopt;
  auto trailer = readTrailer(fd);
  bool settled = false;
  bool intact = trailer && holdsFor(trailer->check, source, settled);
  if (intact) {
    // A file whose content was hashed once in the state it is in now is trusted on its seal: a
    // small cached file of its own, made from the file in that state (any write, replacement
    // or truncation changes the state, and the cleaning then removes the seal). Otherwise its
    // content is hashed, and sealed when intact.
    const CacheSource sealed{path, stateOf(trailer->info), kSealIdentity};
    const std::string seal = name + kSealMark;
    if (read(seal, sealed, kMaxCheckBytes) != trailer->check.contentHash) {
      intact = contentIntact(fd, *trailer);
      // Sealed once its time stamps are old enough to tell a later change.
      if (intact && !changedRecently(path)) {
        try {
          save(seal, sealed, trailer->check.contentHash);
        } catch (const CachedFileError&) {
          // No seal: the next use hashes the file again.
        }
      }
    }
  }
  ::close(fd);
  if (!intact) return std::nullopt;
  if (settled) settle(path, trailer->check);
  return path;
}

void CachedFiles::save(const std::string& name, const CacheSource& source,
                       std::string_view content) const {
  Check check{source, textHash(content), content.size(), false, {}};
  if (changedRecently(source.path)) {
    check.provisional = true;
    check.sourceHash = contentHash(source.path).value_or("");
  }
  writeWhole(folder_, folder_ + "/" + name, std::string(content) + trailerOf(check));
}

std::optional<std::string> CachedFiles::read(const std::string& name, const CacheSource& source,
                                             std::size_t maxBytes) const {
  const std::string path = folder_ + "/" + name;
  const int fd = openPrivate(path);
  if (fd < 0) return std::nullopt;
  auto trailer = readTrailer(fd);
  std::string content;
  bool settled = false;
  bool valid =
      trailer && trailer->check.bytes <= maxBytes && holdsFor(trailer->check, source, settled);
  if (valid) {
    content.resize(trailer->check.bytes);
    valid = readAt(fd, content.data(), content.size(), 0) &&
            textHash(content) == trailer->check.contentHash;
  }
  ::close(fd);
  if (!valid) return std::nullopt;
  if (settled) settle(path, trailer->check);
  return content;
}

CachedFileWriter CachedFiles::begin(const std::string& name, const CacheSource& source) const {
  std::string partial = folder_ + "/" + name + std::string(kPartialMark) + "XXXXXX";
  const int fd = ::mkostemp(partial.data(), O_CLOEXEC);
  if (fd < 0) throw CachedFileError(errno, fileErrorCause(errno, folder_));
  // Held while it is written, so that no cleaning takes it for abandoned.
  ::flock(fd, LOCK_EX);
  return CachedFileWriter(folder_, name, std::move(partial), fd, source);
}

CachedFileWriter::CachedFileWriter(std::string folder, std::string name, std::string partial,
                                   int fd, CacheSource source)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      partial_(std::move(partial)),
      fd_(fd),
      source_(std::move(source)) {
  if (changedRecently(source_.path)) {
    provisional_ = true;
    sourceHash_ = contentHash(source_.path).value_or("");
  }
}

CachedFileWriter::CachedFileWriter(CachedFileWriter&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      partial_(std::move(other.partial_)),
      fd_(std::exchange(other.fd_, -1)),
      source_(std::move(other.source_)),
      provisional_(other.provisional_),
      sourceHash_(std::move(other.sourceHash_)) {}

CachedFileWriter::~CachedFileWriter() {
  if (fd_ < 0) return;
  ::unlink(partial_.c_str());
  ::close(fd_);
}

bool CachedFileWriter::complete() {
  // Read while it changed: what was read may mix two states.
  if (fileState(source_.path) != source_.state) return false;
  if (provisional_ && contentHash(source_.path).value_or("-") != sourceHash_) return false;
  struct stat info {};
  const auto hash = contentHash(fd_);
  if (!hash || ::fstat(fd_, &info) != 0) throw CachedFileError(EIO, fileErrorCause(EIO, folder_));
  const Check check{source_, *hash, static_cast<std::uintmax_t>(info.st_size), provisional_,
                    sourceHash_};
  if (!writeAt(fd_, trailerOf(check), info.st_size))
    throw CachedFileError(errno, fileErrorCause(errno, folder_));
  if (::rename(partial_.c_str(), (folder_ + "/" + name_).c_str()) != 0)
    throw CachedFileError(errno, fileErrorCause(errno, folder_));
  ::close(std::exchange(fd_, -1));
  return true;
}

std::vector<CachedFiles::Entry> CachedFiles::entries() const {
  std::vector<Entry> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (isPartial(name) || isSeal(name)) continue;
    if (const auto trailer = trailerOf(it->path().string()))
      found.push_back({name, trailer->check.source.path,
                       static_cast<std::uintmax_t>(trailer->info.st_size),
                       lastUseOf(trailer->info)});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    return a.lastUse != b.lastUse ? a.lastUse > b.lastUse : a.name < b.name;
  });
  return found;
}

void CachedFiles::clean(std::uintmax_t maxBytes) const {
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  std::vector<std::pair<std::string, struct stat>> files;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode))
      ::unlinkat(::dirfd(dir), name.c_str(), 0);  // never made here
    else if (S_ISREG(info.st_mode))
      files.emplace_back(name, info);
  }
  ::closedir(dir);
  std::vector<Entry> cached;
  for (const auto& [name, info] : files) {
    const std::string path = folder_ + "/" + name;
    const auto trailer = isPartial(name) ? std::nullopt : trailerOf(path);
    if (!trailer) {
      // A partial file, or one without a check (of another version, or cut short): removed
      // once it is old and no process writes it.
      if (isOld(info) && !isHeld(path)) ::unlink(path.c_str());
    } else if (fileState(trailer->check.source.path) != trailer->check.source.state) {
      ::unlink(path.c_str());  // made from a file that is gone or has changed since
    } else {
      cached.push_back({name, trailer->check.source.path, static_cast<std::uintmax_t>(info.st_size),
                        lastUseOf(info)});
    }
  }
  std::uintmax_t total = 0;
  for (const Entry& entry : cached) total += entry.bytes;
  std::sort(cached.begin(), cached.end(),
            [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
  for (const Entry& entry : cached) {
    if (total <= maxBytes) break;
    ::unlink((folder_ + "/" + entry.name).c_str());
    total -= entry.bytes;
  }
}

int CachedFiles::removeAll() {
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    const std::string path = it->path().string();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    if (S_ISREG(info.st_mode) && isHeld(path)) continue;
    // A seal goes with its file, and is not told apart from it.
    if (::unlink(path.c_str()) == 0 && !isSeal(it->path().filename().string())) ++removed;
  }
  return removed;
}

}  // namespace files
