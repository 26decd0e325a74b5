#include "files/cached_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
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

// The cache folder, opened and checked once.
struct HeldFolder {
  int fd;
  explicit HeldFolder(int descriptor) : fd(descriptor) {}
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder() { ::close(fd); }
};

namespace {

// A cached file ends with its check: the check's text, its length as 16 hexadecimal digits, and
// this mark. SQLite reads a database's size from its header and never looks past it, so a
// copy holds its check in itself; the file, check and all, takes its name in one step.
constexpr std::string_view kCheckHeader = "propuestario-guardado 1\n";
constexpr std::string_view kTrailerMark = "\npropuestario-guardado\n";
constexpr std::size_t kLengthDigits = 16;
constexpr std::size_t kTrailerTail = kLengthDigits + kTrailerMark.size();
constexpr std::string_view kPartialMark = ".partial-";
// Held by the process that makes "NAME" (see CachedFiles::lock), and removed by it.
constexpr std::string_view kLockMark = ".lock";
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

// The file `name` of the held folder `dir` opened without following a link, when it is the
// user's alone.
int openPrivate(int dir, const std::string& name, int flags = O_RDONLY) {
  const int fd = ::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// Whether a file was last modified so recently that a change in the same time-stamp tick would
// have left its state as it is.
bool changedRecently(const struct stat& info) {
  const auto modified =
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return std::chrono::system_clock::now().time_since_epoch() - modified < kTimeStampResolution;
}

bool changedRecently(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 || changedRecently(info);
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

// A new file "NAME.partial-XXXXXX" in the held folder, created where no file or link has its
// name; its name in `partial`. -1 with errno set when none can be made.
int createPartial(int dir, const std::string& name, std::string& partial) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != sizeof random) return -1;
    partial = name + std::string(kPartialMark);
    for (unsigned char byte : random) partial += kLetters[byte % kLetters.size()];
    const int fd =
        ::openat(dir, partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes `content` as the file `name` of the held folder, whole or not at all.
void writeWhole(int dir, const std::string& folder, const std::string& name,
                std::string_view content) {
  std::string partial;
  const int fd = createPartial(dir, name, partial);
  if (fd < 0) throw CachedFileError(errno, fileErrorCause(errno, folder));
  const int written = writeAt(fd, content, 0) ? 0 : errno;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  const int error = written != 0                                               ? written
                    : closed != 0                                              ? closed
                    : ::renameat(dir, partial.c_str(), dir, name.c_str()) == 0 ? 0
                                                                               : errno;
  if (error != 0) {
    ::unlinkat(dir, partial.c_str(), 0);
    throw CachedFileError(error, fileErrorCause(error, folder));
  }
}

// Records that a provisional cached file, found intact as `checked`, is settled: its check
// rewritten in place, the content untouched (a reader that has it open reads on unharmed).
void settle(int dir, const std::string& name, const struct stat& checked, const Check& check) {
  const int fd = openPrivate(dir, name, O_RDWR);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && isSameFile(info, checked) &&
      ::ftruncate(fd, static_cast<off_t>(check.bytes)) == 0)
    writeAt(fd, trailerOf(check), static_cast<off_t>(check.bytes));
  ::close(fd);
}

bool isPartial(std::string_view name) { return name.find(kPartialMark) != std::string_view::npos; }

bool isSeal(std::string_view name) { return name.ends_with(kSealMark); }

// Whether a process holds the lock of the held folder's file `name` (writes it now).
bool isHeld(int dir, const std::string& name) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool isOld(const struct stat& info) {
  const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
  return std::chrono::system_clock::now() - modified > kPartialAge;
}

// The check of the held folder's cached file `name`, when it is the user's and has one. Looking
// is no use of the file: its access time stays.
std::optional<Trailer> trailerOf(int dir, const std::string& name) {
  const int fd = openPrivate(dir, name, O_RDONLY | O_NOATIME);
  if (fd < 0) return std::nullopt;
  auto trailer = readTrailer(fd);
  ::close(fd);
  return trailer;
}

// The held folder's entries but "." and "..", each with what it is (a link is not followed).
// Read through a new opening of the folder itself: a reading of its own, whatever its path now
// names.
std::vector<std::pair<std::string, struct stat>> entriesOf(int dir) {
  std::vector<std::pair<std::string, struct stat>> found;
  const int own = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = own < 0 ? nullptr : ::fdopendir(own);
  if (!listing) {
    if (own >= 0) ::close(own);
    return found;
  }
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    struct stat info {};
    if (name != "." && name != ".." &&
        ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
      found.emplace_back(name, info);
  }
  ::closedir(listing);
  return found;
}

// Tells the user once a process that the cache folder is not used because someone else can
// change what the folder `above` holds.
void announceSharedFolder(const std::string& folder, const std::string& above) {
  static std::once_flag once;
  std::call_once(once, [&] {
    const std::string line = "Aviso: no se usa la carpeta de caché " + text::inGuillemets(folder) +
                             ", porque otro usuario puede cambiar lo que hay en la carpeta " +
                             text::inGuillemets(above) + "; se trabaja con una copia temporal.\n";
    std::fputs(line.c_str(), stderr);
  });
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

CachedFiles::CachedFiles(std::string folder, int descriptor)
    : folder_(std::move(folder)), held_(std::make_shared<const HeldFolder>(descriptor)) {}

int CachedFiles::descriptor() const { return held_->fd; }

std::optional<CachedFiles> CachedFiles::in(const std::string& folder) {
  const int fd = openPrivateFolder(folder);
  if (fd < 0) return std::nullopt;
  return CachedFiles(folder, fd);
}

std::optional<CachedFiles> CachedFiles::user() {
  const std::string folder = cacheFolderPath();
  std::string sharedAbove;
  const int fd = openPrivateFolder(folder, &sharedAbove);
  if (fd < 0) {
    if (!sharedAbove.empty()) announceSharedFolder(folder, sharedAbove);
    return std::nullopt;
  }
  CachedFiles cache(folder, fd);
  static std::once_flag cleaned;
  std::call_once(cleaned, [&] { cache.clean(); });
  return cache;
}

std::optional<std::string> CachedFiles::find(const std::string& name,
                                             const CacheSource& source) const {
  const auto file = open(name, source);
  if (!file) return std::nullopt;
  return file->path();
}

std::optional<KeptFile> CachedFiles::open(const std::string& name,
                                          const CacheSource& source) const {
  const std::string path = folder_ + "/" + name;
  const int fd = openPrivate(descriptor(), name);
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
      if (intact && !changedRecently(trailer->info)) {
        const std::string& hash = trailer->check.contentHash;
        const Check check{sealed, textHash(hash), hash.size(), false, {}};
        try {
          writeWhole(descriptor(), folder_, seal, hash + trailerOf(check));
        } catch (const CachedFileError&) {
          // No seal: the next use hashes the file again.
        }
      }
    }
  }
  if (!intact) {
    ::close(fd);
    return std::nullopt;
  }
  if (settled) settle(descriptor(), name, trailer->info, trailer->check);
  return KeptFile(fd, path);
}

void CachedFiles::save(const std::string& name, const CacheSource& source,
                       std::string_view content) const {
  Check check{source, textHash(content), content.size(), false, {}};
  if (changedRecently(source.path)) {
    check.provisional = true;
    check.sourceHash = contentHash(source.path).value_or("");
  }
  writeWhole(descriptor(), folder_, name, std::string(content) + trailerOf(check));
}

std::optional<std::string> CachedFiles::read(const std::string& name, const CacheSource& source,
                                             std::size_t maxBytes) const {
  const int fd = openPrivate(descriptor(), name);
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
  if (!valid) {
    ::close(fd);
    return std::nullopt;
  }
  if (settled) settle(descriptor(), name, trailer->info, trailer->check);
  ::close(fd);
  return content;
}

CachedFileWriter CachedFiles::begin(const std::string& name, const CacheSource& source) const {
  std::string partial;
  const int fd = createPartial(descriptor(), name, partial);
  if (fd < 0) throw CachedFileError(errno, fileErrorCause(errno, folder_));
  // Held while it is written, so that no cleaning takes it for abandoned.
  ::flock(fd, LOCK_EX);
  return CachedFileWriter(held_, folder_, name, std::move(partial), fd, source);
}

CacheLock CachedFiles::lock(const std::string& name) const {
  const std::string lockName = name + std::string(kLockMark);
  // The last holder removes the file before it lets go: a process that waited on it finds its
  // name gone, or another file's, and takes the lock again on the file that bears the name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = openPrivate(descriptor(), lockName, O_RDWR | O_CREAT);
    if (fd < 0) break;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat held {
    }, named{};
    if (locked == 0 && ::fstat(fd, &held) == 0 &&
        ::fstatat(descriptor(), lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        isSameFile(held, named))
      return CacheLock(held_, lockName, fd);
    ::close(fd);
  }
  return CacheLock(nullptr, {}, -1);
}

CacheLock::CacheLock(std::shared_ptr<const HeldFolder> held, std::string name, int fd)
    : held_(std::move(held)), name_(std::move(name)), fd_(fd) {}

CacheLock::CacheLock(CacheLock&& other) noexcept
    : held_(std::move(other.held_)),
      name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)) {}

CacheLock::~CacheLock() {
  if (fd_ < 0) return;
  ::unlinkat(held_->fd, name_.c_str(), 0);
  ::close(fd_);
}

KeptFile::KeptFile(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), descriptorPath_(files::descriptorPath(fd)) {}

KeptFile::KeptFile(KeptFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      descriptorPath_(std::move(other.descriptorPath_)) {}

KeptFile::~KeptFile() {
  if (fd_ >= 0) ::close(fd_);
}

CachedFileWriter::CachedFileWriter(std::shared_ptr<const HeldFolder> held, std::string folder,
                                   std::string name, std::string partial, int fd,
                                   CacheSource source)
    : held_(std::move(held)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      partial_(std::move(partial)),
      path_(files::descriptorPath(fd)),
      fd_(fd),
      source_(std::move(source)) {
  if (changedRecently(source_.path)) {
    provisional_ = true;
    sourceHash_ = contentHash(source_.path).value_or("");
  }
}

CachedFileWriter::CachedFileWriter(CachedFileWriter&& other) noexcept
    : held_(std::move(other.held_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      partial_(std::move(other.partial_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      source_(std::move(other.source_)),
      provisional_(other.provisional_),
      sourceHash_(std::move(other.sourceHash_)) {}

CachedFileWriter::~CachedFileWriter() {
  if (fd_ < 0) return;
  ::unlinkat(held_->fd, partial_.c_str(), 0);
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
  if (::renameat(held_->fd, partial_.c_str(), held_->fd, name_.c_str()) != 0)
    throw CachedFileError(errno, fileErrorCause(errno, folder_));
  // Its content was just hashed: a use of it in this process need not read it again.
  if (::fstat(fd_, &info) == 0) verifiedContents().add(stateOf(info), check.contentHash);
  ::close(std::exchange(fd_, -1));
  return true;
}

std::vector<CachedFiles::Entry> CachedFiles::entries() const {
  std::vector<Entry> found;
  for (const auto& [name, info] : entriesOf(descriptor())) {
    if (!S_ISREG(info.st_mode) || isPartial(name) || isSeal(name)) continue;
    if (const auto trailer = trailerOf(descriptor(), name))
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
  const int dir = descriptor();
  std::vector<Entry> cached;
  for (const auto& [name, info] : entriesOf(dir)) {
    if (S_ISLNK(info.st_mode)) {
      ::unlinkat(dir, name.c_str(), 0);  // never made here
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    const auto trailer = isPartial(name) ? std::nullopt : trailerOf(dir, name);
    if (!trailer) {
      // A partial file, or one without a check (of another version, or cut short): removed
      // once it is old and no process writes it.
      if (isOld(info) && !isHeld(dir, name)) ::unlinkat(dir, name.c_str(), 0);
    } else if (fileState(trailer->check.source.path) != trailer->check.source.state) {
      ::unlinkat(dir, name.c_str(), 0);  // made from a file that is gone or has changed since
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
    ::unlinkat(dir, entry.name.c_str(), 0);
    total -= entry.bytes;
  }
}

int CachedFiles::removeAll() {
  const int dir = descriptor();
  int removed = 0;
  for (const auto& [name, info] : entriesOf(dir)) {
    if (S_ISDIR(info.st_mode)) continue;
    if (S_ISREG(info.st_mode) && isHeld(dir, name)) continue;
    // A seal goes with its file, and is not told apart from it.
    if (::unlinkat(dir, name.c_str(), 0) == 0 && !isSeal(name)) ++removed;
  }
  return removed;
}

}  // namespace files
