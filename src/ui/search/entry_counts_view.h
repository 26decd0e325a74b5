#pragma once
// The numbers beside the entries of a criteria list: the open list shows "PAN (412)", and an
// entry that would find nothing greyed, still choosable. The entries keep their own text,
// which is what the search reads: only the drawing adds the number.
#include <QString>
#include <vector>

class QComboBox;

namespace ui {

// Lets `list` show the numbers that showEntryCounts gives it.
void letListShowEntryCounts(QComboBox* list);

// One number per entry, in the entries' order; fewer numbers than entries (the list changed
// meanwhile) show none.
void showEntryCounts(QComboBox* list, const std::vector<long long>& counts);

// An entry as a screen reader hears it once its number is known: «PRI, 113 iniciativas»,
// «PT, ninguna iniciativa».
QString spokenEntry(const QString& entry, long long count);

// What the open list shows for entry `row`: its text, with its number once known.
QString shownEntryText(const QComboBox* list, int row);

}  // namespace ui
