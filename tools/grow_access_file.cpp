// Writes a large Access file for load benchmarks: a Jet 4 file whose table's data pages are
// repeated until it holds at least the requested number of rows. The copies keep pointing at
// the original memo pages, the table's row count is raised to match, and its page map is
// replaced by a reference map that lists every data page.
//
//   grow_access_file SOURCE.mdb TABLE ROWS OUTPUT.mdb
#include <glib.h>
#include <mdbtools.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kBitsPerMapPage = (kPage - 4) * 8;

std::uint32_t get32(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

int fail(const char* message) {
  std::cerr << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return fail("uso: grow_access_file ORIGEN.mdb TABLA FILAS DESTINO.mdb");
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  const long wanted = std::atol(argv[3]);

  MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
  if (!mdb || mdb->fmt->pg_size != static_cast<ssize_t>(kPage))
    return fail("no es un archivo Jet 4");
  mdb_read_catalog(mdb, MDB_TABLE);
  MdbTableDef* table = mdb_read_table_by_name(mdb, argv[2], MDB_TABLE);
  if (!table) return fail("no está la tabla");
  const std::uint32_t tdef = static_cast<std::uint32_t>(table->entry->table_pg);
  const unsigned rows = table->num_rows;
  const std::uint32_t mapPointer = get32(file, tdef * kPage + mdb->fmt->tab_usage_map_offset);
  if (mdb_read_pg(mdb, mapPointer >> 8) == 0) return fail("no se lee el mapa");
  int mapStart = 0;
  std::size_t mapSize = 0;
  if (mdb_find_row(mdb, static_cast<int>(mapPointer & 0xff), &mapStart, &mapSize) != 0)
    return fail("no se encuentra el mapa");
  const std::size_t mapAt =
      (mapPointer >> 8) * kPage + (static_cast<std::size_t>(mapStart) & 0x1fff);

  std::vector<std::uint32_t> dataPages;
  const std::size_t pages = file.size() / kPage;
  for (std::uint32_t p = 1; p < pages; ++p)
    if (file[p * kPage] == 0x01 && get32(file, p * kPage + 4) == tdef) dataPages.push_back(p);

  const long copies = (wanted + rows - 1) / rows - 1;
  std::vector<std::uint32_t> everyPage = dataPages;
  for (long c = 0; c < copies; ++c)
    for (std::uint32_t p : dataPages) {
      everyPage.push_back(static_cast<std::uint32_t>(file.size() / kPage));
      file.insert(file.end(), file.begin() + p * kPage, file.begin() + (p + 1) * kPage);
    }

  // One bitmap page for every (page size - 4) * 8 pages of the file.
  const std::size_t mapPages = (file.size() / kPage + 16) / kBitsPerMapPage + 1;
  if (1 + 4 * mapPages > mapSize) return fail("el mapa original es demasiado corto");
  std::vector<std::uint32_t> bitmapPage(mapPages);
  for (auto& page : bitmapPage) {
    page = static_cast<std::uint32_t>(file.size() / kPage);
    file.resize(file.size() + kPage, 0);
    file[page * kPage] = 0x05;
    file[page * kPage + 1] = 0x01;
  }
  for (std::uint32_t p : everyPage) {
    const std::size_t bitmap = bitmapPage[p / kBitsPerMapPage] * kPage + 4;
    const std::size_t bit = p % kBitsPerMapPage;
    file[bitmap + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
  }
  std::fill(file.begin() + mapAt, file.begin() + mapAt + mapSize, 0);
  file[mapAt] = 0x01;
  for (std::size_t m = 0; m < mapPages; ++m) put32(file, mapAt + 1 + 4 * m, bitmapPage[m]);
  put32(file, tdef * kPage + mdb->fmt->tab_num_rows_offset,
        static_cast<std::uint32_t>(rows * (copies + 1)));

  std::ofstream(argv[4], std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  std::printf("%s: %lu filas, %zu páginas\n", argv[4], rows * (copies + 1), file.size() / kPage);
  mdb_free_tabledef(table);
  mdb_close(mdb);
  return 0;
}
