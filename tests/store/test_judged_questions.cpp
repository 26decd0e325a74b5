// Questions typed as users type them, each with the initiatives that answer it, judged by
// reading the sample database (judged_questions.tsv, the SQL of each judgement above it). The
// broad search is measured on them as its users would judge it: the initiative they meant among
// the first five, how many of the answers it finds, and how many of what it finds are answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "store/broad_search.h"
#include "store/question.h"
#include "store/result_list.h"
#include "store/search_plan.h"
#include "support/temp_database.h"

namespace {

const std::string kSample = PROPUESTARIO_SAMPLE_DB;
const std::string kQuestions = PROPUESTARIO_JUDGED_QUESTIONS;

// What the broad search reaches on these questions today, below which a change makes it worse.
constexpr double kFirstFiveFloor = 0.9;
constexpr double kRecallFloor = 0.95;
constexpr double kPrecisionFloor = 0.9;

struct JudgedQuestion {
  std::string kind, typed, intended;
  std::set<std::string> answers;
};

std::vector<JudgedQuestion> readQuestions() {
  std::vector<JudgedQuestion> questions;
  std::ifstream file(kQuestions);
  std::string line;
  std::getline(file, line);  // the heading
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    JudgedQuestion question;
    std::string answers;
    std::getline(fields, question.kind, '\t');
    std::getline(fields, question.typed, '\t');
    std::getline(fields, question.intended, '\t');
    std::getline(fields, answers, '\t');
    std::istringstream codes(answers);
    for (std::string code; codes >> code;) question.answers.insert(code);
    questions.push_back(std::move(question));
  }
  return questions;
}

struct Figures {
  int questions = 0, intendedInFirstFive = 0;
  double recall = 0, precision = 0;
};

}  // namespace

TEST(JudgedQuestions, TheBroadSearchFindsWhatWasMeant) {
  if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "No está la base de ejemplo " << kSample;
  testing_support::TempFolder cache;  // the index of the sample, written once for these questions
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  store::prepareBroadSearch(kSample);
  const store::QuestionVocabulary vocabulary = store::readQuestionVocabulary(kSample);
  const std::vector<JudgedQuestion> questions = readQuestions();
  ASSERT_GE(questions.size(), 40u);
  std::map<std::string, Figures> byKind;
  Figures all;
  for (const JudgedQuestion& question : questions) {
    store::SearchCriteria criteria;
    criteria.palabra = question.typed;
    criteria.amplia = true;
    const auto plan = std::make_shared<const store::SearchPlan>(
        criteria, store::SearchOrder::Relevance, &vocabulary);
    const store::ResultIndex index = store::ResultIndex::read(kSample, *plan);
    store::ResultReader reader(kSample, plan);
    const std::vector<store::InitiativeRow> rows = reader.read(index, 0, index.initiatives());
    std::size_t right = 0;
    bool intendedFirst = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      right += question.answers.contains(rows[r].codigo);
      intendedFirst |= r < 5 && rows[r].codigo == question.intended;
    }
    const double recall = static_cast<double>(right) / static_cast<double>(question.answers.size());
    const double precision =
        rows.empty() ? 0 : static_cast<double>(right) / static_cast<double>(rows.size());
    for (Figures* figures : {&byKind[question.kind], &all}) {
      ++figures->questions;
      figures->intendedInFirstFive += intendedFirst;
      figures->recall += recall;
      figures->precision += precision;
    }
    std::string understood;
    for (const auto& criterion : plan->understood().criteria)
      understood += " [" + criterion.label() + "]";
    std::printf("%-10s %-62s%s %s encontradas %4zu, respuestas %3zu, acertadas %3zu\n",
                question.kind.c_str(), question.typed.c_str(), understood.c_str(),
                intendedFirst ? "5 " : "--", rows.size(), question.answers.size(), right);
  }
  byKind["todas"] = all;
  for (auto& [kind, figures] : byKind) {
    figures.recall /= figures.questions;
    figures.precision /= figures.questions;
    std::printf(
        "%-10s preguntas %2d, la buscada entre las 5 primeras %.2f, exhaustividad %.2f, precisión "
        "%.2f\n",
        kind.c_str(), figures.questions,
        static_cast<double>(figures.intendedInFirstFive) / figures.questions, figures.recall,
        figures.precision);
  }
  const Figures& total = byKind["todas"];
  EXPECT_GE(static_cast<double>(total.intendedInFirstFive) / total.questions, kFirstFiveFloor);
  EXPECT_GE(total.recall, kRecallFloor);
  EXPECT_GE(total.precision, kPrecisionFloor);
}
