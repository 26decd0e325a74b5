#pragma once
// How the search window tells the number of initiatives that the criteria match.
#include <QString>

#include "store/search_count.h"

namespace ui {

// "Ninguna iniciativa coincide", "1 iniciativa", "2 278 iniciativas": thousands set apart by a
// no-break space, as Spanish writes numbers.
QString matchCountText(long long count);

// When the exact search finds nothing and the broad one would find `broadCount`:
// "Ninguna coincide tal como está escrito; sin distinguir acentos: 762".
QString onlyBroadCountText(long long broadCount);

// The initiatives with their records: "789 iniciativas (2 278 registros)", "1 iniciativa
// (3 registros)", "Ninguna iniciativa coincide"; when no initiative holds every word of a broad
// keyword, "Ninguna tiene todas las palabras; 23 iniciativas (61 registros) tienen casi todas".
QString matchCountText(const store::SearchCount& count);

// A number as Spanish writes it: "2 278", the thousands set apart by a no-break space.
QString spanishNumber(long long number);

}  // namespace ui
