#include "files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "files/file_identity.h"
#include "text/text.h"

namespace files {

namespace {

std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string normalized(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).lexically_normal().string();
}

bool isFileAt(const struct stat& file, const std::string& other) {
  struct stat otherStat {};
  return ::stat(other.c_str(), &otherStat) == 0 && isSameFile(otherStat, file);
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "una carpeta";
  if (S_ISLNK(mode)) return "un vínculo simbólico";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "un dispositivo";
  if (S_ISFIFO(mode)) return "una tubería";
  return "un archivo especial";
}

// Opens `folder` to hold it while the file is written. A symbolic link in its place is followed
// only when it is the user's or the system's, not one that another user could have put there.
int openFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
  const int error = errno;
  struct stat link {};
  if (::lstat(folder.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return errno = error, -1;
  if (link.st_uid != ::geteuid() && link.st_uid != 0) return errno = ELOOP, -1;
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string folderFailure(const std::string& target, const std::string& folder, int error) {
  if (error == ELOOP)
    return "No se pudo crear el archivo " + text::inGuillemets(target) + ": la carpeta " +
           text::inGuillemets(folder) + " es un vínculo simbólico de otro usuario.";
  return "No se pudo crear el archivo " + text::inGuillemets(target) + ": " +
         fileErrorCause(error, folder) + ".";
}

// Refuses a target that exists and may not be replaced. Returns normally for a new name.
void checkTarget(int folderFd, const std::string& name, const std::string& target,
                 OutputFile::Existing existing, const std::string& neverReplace) {
  if (!neverReplace.empty() && normalized(target) == normalized(neverReplace))
    throw OutputFileError("El archivo " + text::inGuillemets(target) +
                          " es la base de datos que se consulta; no se sobrescribe.");
  struct stat st {};
  if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;  // a new name
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target) + ": " +
                          fileErrorCause(errno, folderOf(target)) + ".");
  }
  if (!S_ISREG(st.st_mode))
    throw OutputFileError(text::inGuillemets(target) + " es " + kindOf(st.st_mode) +
                          ", no un archivo; no se escribe nada en su lugar.");
  if (!neverReplace.empty() && isFileAt(st, neverReplace))
    throw OutputFileError("El archivo " + text::inGuillemets(target) +
                          " es la base de datos que se consulta; no se sobrescribe.");
  if (existing == OutputFile::Existing::Refuse)
    throw OutputFileError("El archivo " + text::inGuillemets(target) +
                          " ya existe; no se sobrescribe.");
  if (::faccessat(folderFd, name.c_str(), W_OK, 0) != 0)
    throw OutputFileError("No se tiene permiso para reemplazar el archivo " +
                          text::inGuillemets(target) + ".");
}

constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameRandomLetters = 6;

std::string randomLetters() {
  unsigned char bytes[kNameRandomLetters];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(std::rand());
  std::string letters;
  for (const unsigned char byte : bytes) letters += kNameLetters[byte % kNameLetters.size()];
  return letters;
}

// Whether `name` is a hidden name that an OutputFile gives to a target PREFIX…SUFFIX.
bool isHiddenNameOf(std::string_view name, std::string_view prefix, std::string_view suffix) {
  const std::size_t tail = 1 + kNameRandomLetters;  // ".XXXXXX"
  if (name.size() < 1 + prefix.size() + suffix.size() + tail || name.front() != '.' ||
      name.substr(1, prefix.size()) != prefix || name[name.size() - tail] != '.')
    return false;
  const std::string_view letters = name.substr(name.size() - kNameRandomLetters);
  return letters.find_first_not_of(kNameLetters) == std::string_view::npos &&
         name.substr(0, name.size() - tail).ends_with(suffix);
}

// A new folder of the user's alone for work files: in $XDG_RUNTIME_DIR when it is the user's
// alone, else in the system's temporary folder when only the owner of a file there may move it
// (the sticky bit) or it is the user's alone.
std::string makePrivateWorkFolder() {
  std::vector<std::string> places;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    places.emplace_back(runtime);
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (!error) places.push_back(temporary.string());
  for (const std::string& place : places) {
    struct stat st {};
    if (::lstat(place.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const bool own = st.st_uid == ::geteuid();
    if (!(own && (st.st_mode & 022) == 0) && !((st.st_mode & S_ISVTX) && (own || st.st_uid == 0)))
      continue;
    std::string folder = place + "/propuestario-XXXXXX";
    if (::mkdtemp(folder.data())) return folder;
  }
  return {};
}

}  // namespace

std::string fileErrorCause(int error, const std::string& folder) {
  switch (error) {
    case ENOENT:
      return "la carpeta " + text::inGuillemets(folder) + " no existe";
    case ENOTDIR:
      return text::inGuillemets(folder) + " no es una carpeta";
    case EACCES:
    case EPERM:
      return "no se tiene permiso para escribir en la carpeta " + text::inGuillemets(folder);
    case EROFS:
      return "la carpeta " + text::inGuillemets(folder) + " es de solo lectura";
    case ENOSPC:
    case EDQUOT:
      return "no queda espacio en el disco";
    case EFBIG:
      return "el archivo supera el tamaño máximo que se permite escribir";
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case EIO:
      return "error de lectura o escritura en el disco";
    case EEXIST:
      return "el archivo ya existe";
    default:
      return "error del sistema número " + std::to_string(error);
  }
}

OutputFile::OutputFile(std::string target, Existing existing, const std::string& neverReplace)
    : target_(std::move(target)),
      targetName_(std::filesystem::path(target_).filename().string()),
      folder_(folderOf(target_)),
      neverReplace_(neverReplace),
      existing_(existing) {
  if (target_.empty()) throw OutputFileError("No se indicó el archivo que se escribirá.");
  if (targetName_.empty() || targetName_ == "." || targetName_ == "..")
    throw OutputFileError(text::inGuillemets(target_) +
                          " es una carpeta, no un archivo; no se escribe nada en su lugar.");
  folderFd_ = openFolder(folder_);
  if (folderFd_ < 0) throw OutputFileError(folderFailure(target_, folder_, errno));
  try {
    checkTarget(folderFd_, targetName_, target_, existing_, neverReplace);
    // A new file that replaces nothing and is no link. Its permissions are those that a plain
    // new file gets.
    for (int attempt = 0; fd_ < 0; ++attempt) {
      hiddenName_ = "." + targetName_ + "." + randomLetters();
      fd_ = ::openat(folderFd_, hiddenName_.c_str(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ >= 0) break;
      if (errno != EEXIST) throw OutputFileError(folderFailure(target_, folder_, errno));
      if (attempt == 100)
        throw OutputFileError("No se pudo crear el archivo " + text::inGuillemets(target_) +
                              ": no se encontró un nombre libre para el archivo provisional.");
    }
  } catch (...) {
    ::close(folderFd_);
    throw;
  }
  // Held while this file lives: the cleaning of abandoned hidden files leaves it alone.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  temporary_ = folder_ + "/" + hiddenName_;
  writingPath_ = descriptorPath(fd_);
}

OutputFile::~OutputFile() {
  if (!committed_ && nameHoldsOurFile(hiddenName_)) ::unlinkat(folderFd_, hiddenName_.c_str(), 0);
  if (!privateFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(privateFolder_, ignored);
  }
  ::close(fd_);
  ::close(folderFd_);
}

const std::string& OutputFile::privateWorkPath() {
  if (!privateWork_.empty()) return privateWork_;
  // In a folder that no one else can change, the hidden file itself is private enough: the
  // work is written there, with no copy (and no room needed elsewhere).
  struct stat folder {};
  if (::fstat(folderFd_, &folder) == 0 && folder.st_uid == ::geteuid() &&
      (folder.st_mode & 022) == 0)
    return privateWork_ = temporary_;
  privateFolder_ = makePrivateWorkFolder();
  if (privateFolder_.empty())
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) +
                          ": no se encontró una carpeta temporal privada donde prepararlo.");
  const std::string path = privateFolder_ + "/" + targetName_;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) + ": " +
                          fileErrorCause(errno, privateFolder_) + ".");
  ::close(fd);
  return privateWork_ = path;
}

void OutputFile::copyPrivateWork() {
  const int source = ::open(privateWork_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  int error = source < 0 ? errno : 0;
  if (!error && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)) error = errno;
  for (ssize_t copied = 1; !error && copied > 0;) {
    copied = ::sendfile(fd_, source, nullptr, std::size_t{1} << 30);
    if (copied < 0) error = errno;
  }
  if (source >= 0) ::close(source);
  if (error)
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) + ": " +
                          fileErrorCause(error, folder_) + ".");
}

bool OutputFile::nameHoldsOurFile(const std::string& name) const {
  struct stat ours {
  }, named{};
  return fd_ >= 0 && ::fstat(fd_, &ours) == 0 &&
         ::fstatat(folderFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         isSameFile(ours, named);
}

void OutputFile::failSwapped() const {
  throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) +
                        ": su archivo provisional " + text::inGuillemets(hiddenName_) +
                        " fue sustituido por otro mientras se escribía (otros usuarios pueden "
                        "cambiar la carpeta " +
                        text::inGuillemets(folder_) + "); no se reemplazó ningún archivo.");
}

// Gives the target's name to the hidden file, which must still be the file this descriptor
// wrote when the name is given. A file replaced is exchanged with the hidden one first, so
// that it can be put back when the hidden name was swapped at the last moment.
void OutputFile::placeUnderTarget() {
  const char* hidden = hiddenName_.c_str();
  const char* target = targetName_.c_str();
  bool exchanged = false;
  int error = 0;
  if (existing_ == Existing::Replace &&
      ::renameat2(folderFd_, hidden, folderFd_, target, RENAME_EXCHANGE) == 0) {
    exchanged = true;
  } else if (existing_ == Existing::Replace && errno != ENOENT) {
    // File systems that cannot exchange: a plain rename, checked after.
    if (errno != EINVAL && errno != ENOSYS)
      error = errno;
    else if (::renameat(folderFd_, hidden, folderFd_, target) != 0)
      error = errno;
  } else if (::renameat2(folderFd_, hidden, folderFd_, target, RENAME_NOREPLACE) != 0) {
    error = errno;
    // File systems without that flag: a second name, which fails on an existing one.
    if ((error == EINVAL || error == ENOSYS) &&
        ::linkat(folderFd_, hidden, folderFd_, target, 0) == 0) {
      error = 0;
      ::unlinkat(folderFd_, hidden, 0);
    }
  }
  if (error == EEXIST)
    throw OutputFileError("El archivo " + text::inGuillemets(target_) +
                          " ya existe; no se sobrescribe.");
  if (error != 0 && !nameHoldsOurFile(hiddenName_)) failSwapped();
  if (error != 0)
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) + ": " +
                          fileErrorCause(error, folder_) + ".");
  if (!nameHoldsOurFile(targetName_)) {
    // What took the name is not this file: the name gets back what it held.
    if (exchanged)
      ::renameat2(folderFd_, target, folderFd_, hidden, RENAME_EXCHANGE);
    else if (::renameat2(folderFd_, target, folderFd_, hidden, RENAME_NOREPLACE) != 0)
      ::unlinkat(folderFd_, target, 0);
    failSwapped();
  }
  if (exchanged) ::unlinkat(folderFd_, hidden, 0);  // the file replaced
}

void OutputFile::commit() {
  if (!privateWork_.empty() && privateWork_ != temporary_) copyPrivateWork();
  if (::fsync(fd_) != 0)
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) + ": " +
                          fileErrorCause(errno, folder_) + ".");
  if (!nameHoldsOurFile(hiddenName_)) failSwapped();
  // Checked again: the target may have changed while the content was written.
  checkTarget(folderFd_, targetName_, target_, existing_, neverReplace_);
  placeUnderTarget();
  committed_ = true;
  ::fsync(folderFd_);  // the new name too
}

void removeAbandonedHiddenFiles(const std::string& folder, std::string_view prefix,
                                std::string_view suffix, std::chrono::seconds age) {
  const int folderFd = openFolder(folder);
  if (folderFd < 0) return;
  DIR* entries = ::fdopendir(folderFd);
  if (!entries) {
    ::close(folderFd);
    return;
  }
  const std::time_t before = std::time(nullptr) - age.count();
  while (const dirent* entry = ::readdir(entries)) {
    const char* name = entry->d_name;
    struct stat named {
    }, held{};
    if (!isHiddenNameOf(name, prefix, suffix) ||
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || named.st_mtime > before)
      continue;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A file that a writer holds is skipped, and so is one whose name changed meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && isSameFile(held, named) &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(held, named))
      ::unlinkat(folderFd, name, 0);
    ::close(fd);
  }
  ::closedir(entries);
}

}  // namespace files
