#include "export/results_folder.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "files/output_file.h"
#include "files/program_folder.h"

namespace exporting {

std::string defaultResultsFolder() { return files::userFolder("XDG_DATA_HOME", ".local/share") + "/resultados"; }

std::string reserveNewWorkbookPath(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw std::runtime_error("No se pudo crear la carpeta de resultados «" + folder +
                             "»: " + files::fileErrorCause(error.value(), folder) + ".");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "busqueda_%Y-%m-%d_%H-%M-%S", &local);
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string path = folder + "/" + stamp +
                             (attempt == 1 ? std::string() : "_" + std::to_string(attempt)) + ".xlsx";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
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
                                 ExportProgress* progress) {
  std::string path;
  try {
    path = reserveNewWorkbookPath(folder);
  } catch (const std::exception& error) {
    ExportResult failed;
    failed.message = error.what();
    return failed;
  }
  ExportResult result = exportSearchResults(sql, {dbPath, programFolder, path}, progress);
  if (result.status != ExportResult::Status::Written) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return result;
}

}  // namespace exporting
