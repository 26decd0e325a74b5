#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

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

bool isSameFile(const struct stat& file, const std::string& other) {
  struct stat otherStat {};
  return ::stat(other.c_str(), &otherStat) == 0 && otherStat.st_dev == file.st_dev &&
         otherStat.st_ino == file.st_ino;
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "una carpeta";
  if (S_ISLNK(mode)) return "un vínculo simbólico";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "un dispositivo";
  if (S_ISFIFO(mode)) return "una tubería";
  return "un archivo especial";
}

// Refuses a target that exists and may not be replaced. Returns normally for a new name.
void checkTarget(const std::string& target, OutputFile::Existing existing,
                 const std::string& neverReplace) {
  if (!neverReplace.empty() && normalized(target) == normalized(neverReplace))
    throw OutputFileError("El archivo " + text::inGuillemets(target) +
                          " es la base de datos que se consulta; no se sobrescribe.");
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;  // a new name; creating says what is wrong
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target) + ": " +
                          fileErrorCause(errno, folderOf(target)) + ".");
  }
  if (!S_ISREG(st.st_mode))
    throw OutputFileError(text::inGuillemets(target) + " es " + kindOf(st.st_mode) +
                          ", no un archivo; no se escribe nada en su lugar.");
  if (!neverReplace.empty() && isSameFile(st, neverReplace))
    throw OutputFileError("El archivo " + text::inGuillemets(target) +
                          " es la base de datos que se consulta; no se sobrescribe.");
  if (existing == OutputFile::Existing::Refuse)
    throw OutputFileError("El archivo " + text::inGuillemets(target) +
                          " ya existe; no se sobrescribe.");
  if (::access(target.c_str(), W_OK) != 0)
    throw OutputFileError("No se tiene permiso para reemplazar el archivo " +
                          text::inGuillemets(target) + ".");
}

// The process's file-creation mask, read once at start-up, before any thread runs: reading it
// means setting it, which would race with files that other threads create.
const mode_t kCreationMask = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

// A new, empty, hidden file beside the target, created so that it replaces nothing. It gets
// the permissions that a plain new file would get (mkostemp's are the owner's only).
std::string createHiddenFile(const std::string& target, const std::string& folder) {
  std::string path = folder + "/." + std::filesystem::path(target).filename().string() + ".XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == EEXIST)
      throw OutputFileError("No se pudo crear el archivo " + text::inGuillemets(target) +
                            ": no se encontró un nombre libre para el archivo provisional.");
    throw OutputFileError("No se pudo crear el archivo " + text::inGuillemets(target) + ": " +
                          fileErrorCause(errno, folder) + ".");
  }
  ::fchmod(fd, 0666 & ~kCreationMask);
  ::close(fd);
  return path;
}

bool syncToDisk(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// Gives `from` the name `to` only if no file has that name.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without that flag: a second name, which fails on an existing one.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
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
      folder_(folderOf(target_)),
      neverReplace_(neverReplace),
      existing_(existing) {
  if (target_.empty()) throw OutputFileError("No se indicó el archivo que se escribirá.");
  checkTarget(target_, existing_, neverReplace);
  temporary_ = createHiddenFile(target_, folder_);
}

OutputFile::~OutputFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void OutputFile::commit() {
  if (!syncToDisk(temporary_, O_RDONLY))
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) + ": " +
                          fileErrorCause(errno, folder_) + ".");
  // Checked again: the target may have changed while the content was written.
  checkTarget(target_, existing_, neverReplace_);
  const int error = existing_ == Existing::Refuse ? renameWithoutReplacing(temporary_, target_)
                    : ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0
                                                                         : errno;
  if (error == EEXIST)
    throw OutputFileError("El archivo " + text::inGuillemets(target_) +
                          " ya existe; no se sobrescribe.");
  if (error != 0)
    throw OutputFileError("No se pudo escribir el archivo " + text::inGuillemets(target_) + ": " +
                          fileErrorCause(error, folder_) + ".");
  committed_ = true;
  syncToDisk(folder_, O_RDONLY | O_DIRECTORY);  // the new name too
}

}  // namespace files
