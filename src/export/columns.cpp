/*
 * Defines the export sheet's layout as a fixed table and copies its heading captions for callers
 * that need them as strings. Each entry gives a column letter, the caption written at the head of
 * that column, a lower-case field name and a ReadRule. Entries appear in sheet order, A to AC.
 */
#include "export/columns.h"

namespace exporting {

// The entries fill the array in order. A list longer than kColumnCount does not compile. A shorter
// one would leave the last entries value-initialized, so adding a column means changing both the
// list and kColumnCount.
const std::array<SheetColumn, kColumnCount> kSheetColumns = {{
    {"A", "FOLIO", "folio", ReadRule::AsRead},
    {"B", "CÓDIGO", "codigo", ReadRule::Trimmed},
    {"C", "LEGISLATURA", "legislatura", ReadRule::AsRead},
    {"D", "TEMA GENERAL", "tema_general", ReadRule::AsRead},
    {"E", "TEMA ESPECÍFICO", "tema_especifico", ReadRule::AsRead},
    {"F", "TÍTULO DE LA INICIATIVA", "titulo_iniciativa", ReadRule::Title},
    {"G", "TIPO DE ACTOR FACULTADO QUE LA PRESENTÓ", "presentada_por", ReadRule::AsRead},
    {"H", "NOMBRE DE QUIEN LA PRESENTÓ", "nombre_presento", ReadRule::AsRead},
    {"I", "LEGISLATURA LOCAL QUE LA PRESENTÓ", "legislatura_estatal", ReadRule::AsRead},
    {"J", "PARTIDO O GRUPO PARLAMENTARIO 1", "partido_1", ReadRule::AsRead},
    {"K", "PARTIDO O GRUPO PARLAMENTARIO 2", "partido_2", ReadRule::AsRead},
    {"L", "PARTIDO O GRUPO PARLAMENTARIO 3", "partido_3", ReadRule::AsRead},
    {"M", "PARTIDO O GRUPO PARLAMENTARIO 4", "partido_4", ReadRule::AsRead},
    {"N", "PARTIDO O GRUPO PARLAMENTARIO 5", "partido_5", ReadRule::AsRead},
    {"O", "DÍA DE PRESENTACIÓN", "dia_presento", ReadRule::AsRead},
    {"P", "MES DE PRESENTACIÓN", "mes_presento", ReadRule::AsRead},
    {"Q", "AÑO DE PRESENTACIÓN", "anio_presento", ReadRule::AsRead},
    {"R", "ESTADO ACTUAL DE LA INICIATIVA", "status", ReadRule::AsRead},
    {"S", "COMISIONES EN LAS QUE SE ENCUENTRA (EN SU CASO)", "comision_asignada", ReadRule::AsRead},
    {"T", "SÍNTESIS", "contenido_tematico", ReadRule::AsRead},
    {"U", "TIPO DE NORMATIVIDAD QUE PROPONE CREAR / MODIFICAR", "normatividad_modificar",
     ReadRule::Trimmed},
    {"V", "LEY SECUNDARIA QUE PROPONE MODIFICAR 1", "ley_secundaria_modificar1", ReadRule::Trimmed},
    {"W", "LEY SECUNDARIA QUE PROPONE MODIFICAR 2", "ley_secundaria_modificar2", ReadRule::Trimmed},
    {"X", "LEY SECUNDARIA QUE PROPONE MODIFICAR 3", "ley_secundaria_modificar3", ReadRule::Trimmed},
    {"Y", "LEY SECUNDARIA QUE PROPONE MODIFICAR 4", "ley_secundaria_modificar4", ReadRule::Trimmed},
    {"Z", "LEY SECUNDARIA QUE PROPONE MODIFICAR 5", "ley_secundaria_modificar5", ReadRule::Trimmed},
    {"AA", "LEY SECUNDARIA QUE PROPONE MODIFICAR 6", "ley_secundaria_modificar6",
     ReadRule::Trimmed},
    {"AB", "LEY SECUNDARIA QUE PROPONE MODIFICAR 7", "ley_secundaria_modificar7",
     ReadRule::Trimmed},
    {"AC", "OBSERVACIONES", "observaciones", ReadRule::AsRead},
}};

// Captions are copied in the table's order, so index i of the result heads the column of
// kSheetColumns[i].
std::array<std::string, kColumnCount> loadHeadingCaptions() {
  std::array<std::string, kColumnCount> captions;
  // The loop runs over kColumnCount, so it covers every entry the array holds.
  for (int i = 0; i < kColumnCount; ++i)
    captions[static_cast<std::size_t>(i)] = kSheetColumns[static_cast<std::size_t>(i)].caption;
  return captions;
}

}  // namespace exporting
