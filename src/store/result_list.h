#pragma once
// The results list: one row per initiative that a search finds, read page by page. A pass
// over the found records keeps only their record numbers, grouped by initiative in the list's
// order; the rows of a page are read when the list shows them. So the list of a million
// records holds a few megabytes, never the records themselves.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/query_watch.h"
#include "store/store.h"

namespace store {

// The list's columns, in their order.
enum class ResultColumn { Folio, Codigo, Legislatura, Titulo, Partidos, Fecha, Estado, Temas };
inline constexpr int kResultColumnCount = 8;
extern const char* const kResultColumnTitles[kResultColumnCount];

// One initiative: its first record's folio, legislature, title, state and date; its code;
// the parties and the topics of all its records, each told once.
struct InitiativeRow {
  std::string folio, codigo, legislatura, titulo, partidos, fecha, estado, temas;
  // The part of its listed record's texts around the words a broad keyword looks for, those
  // words between «»; empty when the list shows no fragments.
  std::string fragmento;
  int records = 0;
  friend bool operator==(const InitiativeRow&, const InitiativeRow&) = default;
};

// The records' order of a search: the initiatives follow the place of their first record.
inline constexpr const char* kSearchRecordOrder = " ORDER BY folio, tema_general, tema_especifico";
// The records' order for a list sorted by one column, the search's order among equals.
std::string resultOrderBy(ResultColumn column, bool descending);

// A list of a broad keyword search by relevance: the records' order, and the ranking that
// order reads (a WITH clause and the join that brings each record its rank).
struct ResultRanking {
  std::string with, join, orderBy;
};
ResultRanking relevanceRanking(std::string_view keyword);

// Which records make up each initiative of a result, in the list's order.
class ResultIndex {
 public:
  ResultIndex() = default;
  // One pass over the records that `filter` (a search's WHERE clause, see searchFilter) keeps,
  // in the order of `orderBy` (an ORDER BY clause over the records, kSearchRecordOrder for the
  // search's own, or another such as a relevance order). Throws database::DatabaseError.
  // `source` is the table, or the broad search's view of it (see searchRecords).
  static ResultIndex read(const std::string& dbPath, const std::string& filter,
                          const std::string& orderBy, database::QueryWatch* watch = nullptr,
                          const std::string& source = kTableName);
  // The same, in the order of `ranking`: an initiative takes the place of its best record.
  static ResultIndex read(const std::string& dbPath, const std::string& filter, const ResultRanking& ranking,
                          database::QueryWatch* watch, const std::string& source);

  // A first look at a long result: the first `count` initiatives in the order the file holds
  // their records (the search's order when the file is kept in folio order, as it is), with
  // the records of theirs read so far. Ready at once however large the result is.
  static ResultIndex readFirst(const std::string& dbPath, const std::string& filter, std::size_t count,
                               database::QueryWatch* watch = nullptr, const std::string& source = kTableName);

  std::size_t initiatives() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  std::size_t records() const { return recordIds_.size(); }
  // The record numbers of initiative `row`, in the list's order.
  std::span<const std::int64_t> recordsOf(std::size_t row) const;

 private:
  // Record k belongs to initiative initiativeOfRecord[k]; row r of the list is initiative order[r].
  static ResultIndex grouped(const std::vector<std::int64_t>& records,
                             const std::vector<std::uint32_t>& initiativeOfRecord,
                             const std::vector<std::uint32_t>& order);

  std::vector<std::int64_t> recordIds_;  // grouped by initiative
  std::vector<std::uint32_t> starts_;    // initiative i holds recordIds_[starts_[i], starts_[i+1])
};

// Reads rows of a list from one connection kept open while the list is shown.
class ResultReader {
 public:
  // With a keyword, each row also gets the fragment of its first listed record around the
  // words that keyword looks for in the broad search.
  explicit ResultReader(const std::string& dbPath, std::string keyword = {})
      : operation_(dbPath), keyword_(std::move(keyword)) {}
  bool showsFragments() const { return !keyword_.empty(); }
  // Rows `first` to `first + count - 1` of the list (fewer at its end). Throws
  // database::DatabaseError.
  std::vector<InitiativeRow> read(const ResultIndex& index, std::size_t first, std::size_t count);

 private:
  void readFragments(const ResultIndex& index, std::size_t first, std::vector<InitiativeRow>& rows);

  StoreOperation operation_;
  std::string keyword_;
};

// The date of a record as the calendar writes it, "5/03/2010"; empty when a part is missing.
std::string presentationDate(std::string_view day, std::string_view month, std::string_view year);

}  // namespace store
