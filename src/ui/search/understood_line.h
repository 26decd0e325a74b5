#pragma once
// The line under the keyword box that tells what the broad search understood of the keyword,
// each understood criterion a link; and the keyword rewritten so that a criterion the user
// takes back is searched as words again.
#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

#include "store/question.h"

namespace ui {

// «Entendido: Partido PT · palabras: coaliciones» as rich text, each understood criterion a
// link in `linkColour` whose target is its index in `understood.criteria`; empty when nothing
// was understood. (A label's links take the application's link colour, not the label's.)
// With `parts` less than the criteria and the words, the first `parts` of them and «…». What
// was also searched for words typed with a slip (`corrections`) follows, after a full stop.
QString understoodLineHtml(const store::UnderstoodQuestion& understood, const QColor& linkColour,
                           std::size_t parts = SIZE_MAX, const QString& corrections = {});

// The keyword with the words that named `criterion` between double quotes, which the question
// reader never takes as a criterion. Each run of them that names an entry on its own becomes a
// phrase of its own («PT PRD» gives «"PT" "PRD"», not the phrase «"PT PRD"»); the rest of the
// keyword is kept as typed. The keyword unchanged when its words are not found.
std::string keywordWithCriterionQuoted(const std::string& keyword,
                                       const store::UnderstoodCriterion& criterion,
                                       const store::QuestionVocabulary& vocabulary);

}  // namespace ui
