/*
 * Runs the cache command. The cache folder is reached only through files::CachedFiles::user(), and
 * the command either empties the folder or prints one line for each cached file followed by a
 * total. Files are named by the prefix of their name, sizes are shown in megabytes with one
 * decimal after a comma, and times are shown in local time.
 */
#include "cli/cache_command.h"

#include <ctime>
#include <iostream>
#include <string>

#include "cli/diagnostics.h"
#include "cli/visible_text.h"
#include "files/cached_files.h"
#include "files/program_folder.h"
#include "text/text.h"

namespace cli {

namespace {

std::string megabytes(std::uintmax_t bytes) {
  // This rounds to the nearest tenth of a mebibyte, since 1 << 19 is half of 2^20. For 1572864
  // bytes: 15728640 + 524288 = 16252928, shifted right by 20 gives 15, shown as "1,5 MB".
  const auto tenths = (bytes * 10 + (1 << 19)) >> 20;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

std::string kindOf(const std::string& name) {
  // The first matching prefix decides the kind. A name with none of these prefixes is shown quoted
  // and on one line.
  if (name.starts_with("copia-")) return "copia de la tabla";
  if (name.starts_with("listas-")) return "listas de criterios";
  if (name.starts_with("cuenta-")) return "cuenta de la tabla";
  if (name.starts_with("entradas-")) return "números de las listas";
  if (name.starts_with("amplia-")) return "índice de la búsqueda amplia";
  return "archivo " + text::inGuillemets(onOneLine(name));
}

std::string dayAndTime(std::time_t when) {
  std::tm local{};
  // localtime_r fills the caller's struct instead of shared static storage.
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
  return stamp;
}

}  // namespace

int runCache(bool empty) {
  const std::string folder = files::cacheFolderPath();
  auto cache = files::CachedFiles::user();
  // Without a folder it can use, the command stops with exit code 1 and leaves the folder as it
  // is.
  if (!cache) {
    printError("La carpeta de caché " + text::inGuillemets(onOneLine(folder)) +
               " no es solo de este usuario (o no se pudo crear); el programa no la usa ni la "
               "toca.");
    return 1;
  }
  if (empty) {
    const int removed = cache->removeAll();
    // Only a count of exactly one takes the singular verb, so zero reads "Se quitaron".
    std::cout << (removed == 1 ? "Se quitó " : "Se quitaron ")
              << text::countOf(removed, "archivo", "archivos") << " de la caché "
              << text::inGuillemets(onOneLine(folder)) << ".\n";
    return 0;
  }
  std::cout << "Carpeta de caché: " << onOneLine(folder) << '\n';
  std::uintmax_t total = 0;
  // The entries are read once and kept, so the count in the total matches the lines printed above
  // it.
  const auto entries = cache->entries();
  for (const auto& entry : entries) {
    std::cout << text::inGuillemets(onOneLine(entry.source)) << ": " << kindOf(entry.name) << ", "
              << megabytes(entry.bytes) << ", último uso " << dayAndTime(entry.lastUse) << '\n';
    total += entry.bytes;
  }
  std::cout << text::countOf(static_cast<long long>(entries.size()), "archivo guardado",
                             "archivos guardados")
            << ", " << megabytes(total)
            << " en total; pasado 1 GiB se quitan primero los que se usaron hace más tiempo.\n";
  return 0;
}

}  // namespace cli
