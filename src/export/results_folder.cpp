#include "export/results_folder.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "files/output_file.h"
#include "files/program_folder.h"

namespace exporting {

std::string defaultResultsFolder() {
  return files::userFolder("XDG_DATA_HOME", ".local/share") + "/resultados";
}

namespace {

void createResultsFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw std::runtime_error("No se pudo crear la carpeta de resultados «" + folder +
                             "»: " + files::fileErrorCause(error.value(), folder) + ".");
}

// The name of the attempt-th workbook of this second: "busqueda_2026-12-07_19-56-41.xlsx",
// then "_2", "_3", ...
std::string workbookName(const std::string& folder, const std::string& stamp, int attempt) {
  return folder + "/" + stamp + (attempt == 1 ? std::string() : "_" + std::to_string(attempt)) +
         ".xlsx";
}

std::string stampOfNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "busqueda_%Y-%m-%d_%H-%M-%S", &local);
  return stamp;
}

constexpr int kMaxAttempts = 10000;

// Hidden partial workbooks (".busqueda_….xlsx.XXXXXX") left by a program that ended half-way. A
// workbook being written is held by its writer, so a partial unchanged for a minute that
// nobody holds is of no use.
void removeAbandonedPartials(const std::string& folder) {
  files::removeAbandonedHiddenFiles(folder, "busqueda_", ".xlsx", std::chrono::minutes(1));
}

}  // namespace

std::string reserveNewWorkbookPath(const std::string& folder) {
  createResultsFolder(folder);
  const std::string stamp = stampOfNow();
  for (int attempt = 1; attempt < kMaxAttempts; ++attempt) {
    const std::string path = workbookName(folder, stamp, attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST)
      throw std::runtime_error("No se puede escribir en la carpeta de resultados «" + folder +
                               "»: " + files::fileErrorCause(errno, folder) + ".");
  }
  throw std::runtime_error("No se encontró un nombre libre para el libro en «" + folder + "».");
}

ExportResult exportToNewWorkbook(const std::string& sql, const std::string& folder,
                                 const std::string& dbPath, const std::string& programFolder,
                                 ExportProgress* progress,
                                 const std::optional<store::SearchCriteria>& criteria) {
  ExportResult result;
  try {
    createResultsFolder(folder);
  } catch (const std::exception& error) {
    result.message = error.what();
    return result;
  }
  removeAbandonedPartials(folder);
  // The workbook takes a free name only once it is complete, and never one that another search
  // took meanwhile: nothing stands in the folder before, so an ended program leaves no empty
  // file behind.
  const std::string stamp = stampOfNow();
  for (int attempt = 1; attempt < kMaxAttempts; ++attempt) {
    const std::string path = workbookName(folder, stamp, attempt);
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() !=
        std::filesystem::file_type::not_found)
      continue;
    result = exportSearchResults(sql, {dbPath, programFolder, path, false, criteria}, progress);
    if (result.status == ExportResult::Status::Failed &&
        std::filesystem::symlink_status(path, error).type() !=
            std::filesystem::file_type::not_found)
      continue;  // taken by another search while this one was written
    return result;
  }
  result.message = "No se encontró un nombre libre para el libro en «" + folder + "».";
  return result;
}

}  // namespace exporting
