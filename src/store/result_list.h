#pragma once
// The results list: one row per initiative that a search finds, read page by page. A pass
// over the found records keeps only their record numbers, grouped by initiative in the list's
// order; the rows of a page are read when the list shows them. So the list of a million
// records holds a few megabytes, never the records themselves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/query_watch.h"
#include "store/search_plan.h"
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

// Everything written about one initiative, read from all its records: what the results
// window's pane shows. With a broad keyword, the words it looks for are between «» in the
// title and the synopsis.
struct InitiativeDetail {
  std::string folio, codigo, legislatura, titulo, sintesis;
  std::vector<std::string> temas;  // «general: específico», each once
  std::vector<std::string> leyes;  // the laws it would modify, each once
  std::string presentadaPor, nombre, legislaturaEstatal;
  std::vector<std::string> partidos;
  std::string fecha, estado, comision, observaciones;
  int records = 0;
};

// An order the user chose for the list: one column's, the search's order among equals.
struct ListOrder {
  ResultColumn column;
  bool descending = false;
};
// The records' order for a list sorted by one column.
std::string resultOrderBy(const ListOrder& order);

// Which records make up each initiative of a result, in the list's order.
class ResultIndex {
 public:
  ResultIndex() = default;
  // One pass over the records that the search of `plan` finds. Without `order`, in the plan's
  // order: by relevance when it ranks (an initiative takes the place of its best record), or in
  // the search's order (an initiative takes the place of its first record). Throws
  // database::DatabaseError.
  static ResultIndex read(const std::string& dbPath, const SearchPlan& plan,
                          const std::optional<ListOrder>& order = std::nullopt,
                          database::QueryWatch* watch = nullptr);

  // A first look at a long result: the first `count` initiatives in the order the file holds
  // their records (the search's order when the file is kept in folio order, as it is), with
  // the records of theirs read so far. Ready at once however large the result is.
  static ResultIndex readFirst(const std::string& dbPath, const SearchPlan& plan, std::size_t count,
                               database::QueryWatch* watch = nullptr);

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

// Reads rows of a list from one connection kept open while the list is shown. Pages may be
// asked for from any thread, one at a time.
class ResultReader {
 public:
  // With a broad keyword in `plan`, each row also gets the fragment of its first listed record
  // around the words that keyword looks for.
  ResultReader(const std::string& dbPath, std::shared_ptr<const SearchPlan> plan)
      : operation_(dbPath), plan_(std::move(plan)) {}
  bool showsFragments() const { return plan_ && plan_->broadKeyword(); }
  // Rows `first` to `first + count - 1` of the list (fewer at its end). Throws
  // database::DatabaseError.
  std::vector<InitiativeRow> read(const ResultIndex& index, std::size_t first, std::size_t count);
  // Everything written about the initiative of row `row`. Throws database::DatabaseError.
  InitiativeDetail readDetail(const ResultIndex& index, std::size_t row);

 private:
  void readFragments(const ResultIndex& index, std::size_t first, std::vector<InitiativeRow>& rows);

  std::mutex reading_;
  StoreOperation operation_;
  std::shared_ptr<const SearchPlan> plan_;
};

// The date of a record as the calendar writes it, "5/03/2010"; empty when a part is missing.
std::string presentationDate(std::string_view day, std::string_view month, std::string_view year);

}  // namespace store
