// propuestario-cli: the headless way to the search window's search, for scripts and tests.
#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "cli/cache_command.h"
#include "cli/criteria_options.h"
#include "cli/diagnostics.h"
#include "cli/interruption.h"
#include "cli/lists_command.h"
#include "cli/spanish_parser.h"
#include "cli/standard_output.h"
#include "database/database.h"
#include "database/query_watch.h"
#include "export/data_export.h"
#include "export/export.h"
#include "export/search_description.h"
#include "export/search_run.h"
#include "export/summary_report.h"
#include "files/program_folder.h"
#include "files/write_error.h"
#include "store/broad_search.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"
#include "text/text.h"

namespace {

using cli::CriteriaOptions;
using cli::printError;

// Exit codes: 1 when the search, the database or the writing fails, 2 for a usage error, the same
// code parseInSpanish returns after one.
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// Writes the broad search's index before a broad search that needs it; without it the search
// still runs, reading the texts themselves.
void prepareBroadSearch(const CriteriaOptions& options, database::QueryWatch* watch) {
  // Only a broad search with a keyword or a legislator uses the index; any other search returns
  // here without opening the database.
  const store::SearchCriteria criteria = options.criteria();
  if (!criteria.amplia || (criteria.palabra.empty() && criteria.legislador.empty())) return;
  // Errors are swallowed on purpose, so that a database that cannot be read is reported once, by
  // the search that follows.
  try {
    store::prepareBroadSearch(options.dbPath(), watch);
  } catch (const database::DatabaseError&) {
    // The search itself tells what is wrong with the database, or that it was interrupted.
  }
}

// What the database offers to read a broad keyword's criteria; nothing for another search, or
// when the database cannot be read (the search itself then tells why).
std::optional<store::QuestionVocabulary> questionVocabulary(const CriteriaOptions& options,
                                                            database::QueryWatch* watch) {
  // Only a broad search with a keyword reads the vocabulary; a broad search by legislator alone
  // gets nothing here.
  const store::SearchCriteria criteria = options.criteria();
  if (!criteria.amplia || criteria.palabra.empty()) return std::nullopt;
  try {
    return store::readQuestionVocabulary(options.dbPath(), watch);
  } catch (const database::DatabaseError&) {
    return std::nullopt;
  }
}

// The search of the criteria given, or nothing once the reason the dates stop it has been told.
// With --explicar, what was understood of the keyword is told on `said`.
std::optional<store::SearchPlan> searchPlanOrDateMessage(
    const CriteriaOptions& options, store::SearchOrder order = store::SearchOrder::Usual,
    database::QueryWatch* watch = nullptr, std::ostream& said = std::cout) {
  // The plan receives a pointer to the vocabulary, or null when there is none.
  const auto vocabulary = questionVocabulary(options, watch);
  store::SearchPlan plan(options.criteria(), order, vocabulary ? &*vocabulary : nullptr);
  // A plan that is refused was stopped by its dates; callers turn the empty result into exit code
  // 2.
  if (!plan.accepted()) {
    printError(options.dateFailure(plan.invalidDate, plan.dateMessage));
    return std::nullopt;
  }
  // The explanation is printed only with --explicar and only when it is not empty; `said` is the
  // standard output unless the caller passes another stream.
  if (options.explain && !plan.explanation().empty()) said << plan.explanation() << '\n';
  return plan;
}

// Prints the plan's SQL in the chosen order. With a broad keyword it still reads the vocabulary,
// but with no interrupt watch.
int runSql(const CriteriaOptions& options) {
  const auto plan = searchPlanOrDateMessage(options, options.order());
  if (!plan) return kExitUsage;
  std::cout << plan->sql() << '\n';
  return 0;
}

// "789 iniciativas (2278 registros)": initiatives, then their records.
std::string countLine(const store::SearchCount& count) {
  const std::string found = text::countOf(count.initiatives, "iniciativa", "iniciativas") + " (" +
                            text::countOf(count.records, "registro", "registros") + ")";
  // With almostAll set but no initiatives found, the plain count is shown. With almostAll and 1
  // initiative of 3 records, the line becomes "Ninguna tiene todas las palabras; 1 iniciativa (3
  // registros) tiene casi todas".
  if (!count.almostAll || count.initiatives == 0) return found;
  return "Ninguna tiene todas las palabras; " + found +
         (count.initiatives == 1 ? " tiene" : " tienen") + " casi todas";
}

// {"iniciativas": 789, "registros": 2278, "casi_todas": false}; "casi_todas" is true when no
// initiative holds every word and the numbers count those that hold all but one.
std::string countJson(const store::SearchCount& count) {
  // "casi_todas" is false whenever no initiative was found, even if almostAll is set, matching
  // countLine.
  return "{\"iniciativas\": " + std::to_string(count.initiatives) +
         ", \"registros\": " + std::to_string(count.records) +
         ", \"casi_todas\": " + (count.almostAll && count.initiatives > 0 ? "true" : "false") + "}";
}

// The only choice is JSON; an empty optional means the text line.
enum class CountFormat { Json };

int runContar(const CriteriaOptions& options, bool recordsOnly, std::optional<CountFormat> format) {
  // The watch is created before the index is written, so an interrupt during that step is also
  // seen.
  cli::InterruptWatch watch;
  prepareBroadSearch(options, &watch);
  // The order changes no count: the usual one costs no ranking.
  const auto plan = searchPlanOrDateMessage(options, store::SearchOrder::Usual, &watch);
  if (!plan) return kExitUsage;
  try {
    const store::SearchCount count = store::countSearchResults(options.dbPath(), *plan, &watch);
    // Values that the lists do not hold are mentioned only when the search found nothing.
    if (count.records == 0) options.warnAboutUnlistedValues(&watch);
    // JSON takes precedence; --registros together with --formato was already refused in
    // runCommandLine.
    if (format)
      std::cout << countJson(count) << '\n';
    else
      std::cout << (recordsOnly ? std::to_string(count.records) : countLine(count)) << '\n';
    return 0;
  } catch (const database::DatabaseError& error) {
    return cli::failed(error);
  }
}

// What buscar writes: the workbook, or the records as data for scripts.
enum class OutputFormat { Xlsx, Csv, Json, Ndjson };

// The keys are lowercase because choiceOf lowercases the typed value before looking it up, so
// "CSV" also selects Csv.
const std::map<std::string, OutputFormat> kOutputFormats{{"xlsx", OutputFormat::Xlsx},
                                                         {"csv", OutputFormat::Csv},
                                                         {"json", OutputFormat::Json},
                                                         {"ndjson", OutputFormat::Ndjson}};

// The format a file name asks for: ".csv", ".json" and ".ndjson" (or ".jsonl") name data
// files, the standard output gets CSV, and any other name the workbook.
OutputFormat formatOfOutput(const std::string& output) {
  // The standard output's name always means CSV, whatever it looks like as a path.
  if (output == exporting::kStandardOutput) return OutputFormat::Csv;
  std::string extension = std::filesystem::path(output).extension().string();
  // The extension is compared in lowercase. "DATOS.JSONL" gives ".jsonl" and so Ndjson;
  // "a.tar.csv" gives ".csv"; a name with no extension gives "" and so the workbook.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".csv") return OutputFormat::Csv;
  if (extension == ".json") return OutputFormat::Json;
  if (extension == ".ndjson" || extension == ".jsonl") return OutputFormat::Ndjson;
  return OutputFormat::Xlsx;
}

// Xlsx falls to the default, but the exporter in runBuscar handles Xlsx before calling this.
exporting::DataFormat dataFormatOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return exporting::DataFormat::Json;
    case OutputFormat::Ndjson:
      return exporting::DataFormat::Ndjson;
    default:
      return exporting::DataFormat::Csv;
  }
}

int runBuscar(const CriteriaOptions& options, const std::string& output,
              std::optional<OutputFormat> chosenFormat, bool byteOrderMark) {
  // An explicit --formato overrides the extension. "--salida datos.txt --formato json" writes JSON
  // to datos.txt.
  const OutputFormat format = chosenFormat.value_or(formatOfOutput(output));
  const bool toStandardOutput = output == exporting::kStandardOutput;
  // Both checks run before any database work, so a wrong combination costs nothing.
  if (toStandardOutput && format == OutputFormat::Xlsx) {
    printError("Un libro .xlsx no se escribe en la salida estándar; use --formato csv o json.");
    return kExitUsage;
  }
  if (byteOrderMark && format != OutputFormat::Csv) {
    printError("--bom es solo para CSV: JSON no lo admite y el libro no lo necesita.");
    return kExitUsage;
  }
  cli::InterruptWatch watch;
  // The lambda captures these locals by reference. runSearch calls it with the accepted plan,
  // choosing the workbook or the data writer.
  const exporting::Exporter exporter = [&](const store::SearchPlan& plan,
                                           exporting::ExportProgress* progress) {
    if (format == OutputFormat::Xlsx)
      return exporting::exportSearchResults(
          plan.sql(), {options.dbPath(), files::programFolder(), output, true, plan.criteria()},
          progress);
    return exporting::exportSearchData(
        plan.sql(), {options.dbPath(), output, dataFormatOf(format), byteOrderMark}, progress);
  };
  // The index is written and the vocabulary read before runSearch, which builds its own plan from
  // the same criteria.
  prepareBroadSearch(options, &watch);
  // With the data on the standard output, what the program says goes to standard error.
  std::ostream& said = toStandardOutput ? std::cerr : std::cout;
  const auto vocabulary = questionVocabulary(options, &watch);
  const exporting::SearchOutcome outcome = exporting::runSearch(
      options.criteria(), exporter, &watch, options.order(), vocabulary ? &*vocabulary : nullptr);
  if (options.explain && !outcome.explanation.empty()) said << outcome.explanation << '\n';
  // Each outcome maps to an exit code: bad dates give 2; no records give 0, with the message on
  // `said`; a failure gives 1; an interrupt gives the code from exitInterrupted. Only Written
  // falls through to the report.
  switch (outcome.kind) {
    case exporting::SearchOutcome::Kind::InvalidDate:
      printError(options.dateFailure(outcome.invalidDate, outcome.message()));
      return kExitUsage;
    case exporting::SearchOutcome::Kind::NoRecords:
      said << outcome.message() << '\n';
      options.warnAboutUnlistedValues(&watch);
      return 0;
    case exporting::SearchOutcome::Kind::Failed:
      printError(outcome.message());
      return kExitError;
    case exporting::SearchOutcome::Kind::Cancelled:
      printError(outcome.message());
      return cli::exitInterrupted();
    case exporting::SearchOutcome::Kind::Written:
      break;
  }
  // Export warnings always go to standard error, even when the records go to a file.
  for (const auto& warning : outcome.exported.warnings) std::cerr << warning << '\n';
  // The summary line goes to `said`, which keeps the standard output holding only data when the
  // records are written there.
  said << text::countOf(outcome.exported.records, "registro escrito", "registros escritos")
       << " en " << (toStandardOutput ? std::string("la salida estándar") : output) << '\n';
  return 0;
}

// The summary's tables on the standard output, as text or CSV, instead of the records.
int runResumen(const CriteriaOptions& options, std::optional<OutputFormat> chosenFormat,
               bool byteOrderMark) {
  // The summary has no --salida, so only an explicit --formato csv can ask for CSV. xlsx, json and
  // ndjson are refused even though buscar accepts them.
  if (chosenFormat && *chosenFormat != OutputFormat::Csv) {
    printError("El resumen se escribe como texto o, con --formato csv, como CSV.");
    return kExitUsage;
  }
  // Unlike in runBuscar, CSV cannot come from a file extension here, so --bom needs --formato csv
  // itself.
  if (byteOrderMark && !chosenFormat) {
    printError("--bom es solo para CSV: use también --formato csv.");
    return kExitUsage;
  }
  // The plan is built before the watch exists, with the usual order and no watch, so reading the
  // vocabulary cannot be interrupted.
  const auto plan = searchPlanOrDateMessage(options);
  if (!plan) return kExitUsage;
  cli::InterruptWatch watch;
  try {
    prepareBroadSearch(options, &watch);
    const exporting::SearchSummary summary =
        exporting::summarizeSearchResults(plan->sql(), options.dbPath(), &watch);
    if (summary.records == 0) options.warnAboutUnlistedValues(&watch);
    if (chosenFormat)
      std::cout << (byteOrderMark ? exporting::kByteOrderMark : "")
                << exporting::summaryCsv(summary);
    else
      std::cout << exporting::summaryText(summary);
    return 0;
  } catch (const database::DatabaseError& error) {
    return cli::failed(error);
  }
}

int runConvertir(const std::string& base, const std::string& output) {
  // An empty --base, whether not given or given as "", falls back to the default database path.
  const std::string dbPath = base.empty() ? cli::defaultDatabasePath() : base;
  cli::InterruptWatch watch;
  try {
    store::StoreOperation operation(dbPath, &watch);
    const long long records = operation.copyInitiativesTo(output);
    std::cout << text::countOf(records, "registro escrito", "registros escritos") << " en "
              << output << '\n';
    return 0;
  } catch (const database::DatabaseError& error) {
    return cli::failed(error);
  } catch (const files::WriteError& error) {
    printError(error.what());
    return kExitError;
  }
}

// The free texts take a value that begins with "-" (an excluded word: --palabra -reelección) as
// their value, which the parser would otherwise read as an option: it is joined to its option
// (--palabra=-reelección). A value that begins with "--" is left for the parser to refuse.
std::vector<std::string> withDashedValuesJoined(int argc, char** argv) {
  // The vector copies every argument, argv[0] included; the loop starts at 1 and stops before the
  // last word, which has no next.
  std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    const bool freeText = args[i] == "--palabra" || args[i] == "--nombre";
    const std::string& next = args[i + 1];
    // A lone "-" and a word starting with "--" stay separate. After the erase, the bound is
    // recomputed, and the next pass looks at the word that followed the joined value. Example:
    // "--palabra -reelección --desde 2000" becomes "--palabra=-reelección --desde 2000".
    if (freeText && next.size() > 1 && next[0] == '-' && next[1] != '-') {
      args[i] += "=" + next;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }
  return args;
}

// Help text shared by buscar and listas.
constexpr const char* kBomHelp =
    "Escribe primero la marca de orden de bytes de UTF-8 (BOM), para que Excel abra el CSV "
    "con sus acentos";

int runCommandLine(int originalArgc, char** originalArgv) {
  // Interrupts are arranged first, before any subcommand opens the database.
  cli::stopOnInterrupt();
  std::vector<std::string> joined = withDashedValuesJoined(originalArgc, originalArgv);
  std::vector<const char*> joinedPointers;
  // The pointers refer to the strings in `joined`, which is neither changed nor destroyed until
  // this function returns.
  for (const std::string& arg : joined) joinedPointers.push_back(arg.c_str());
  CLI::App app{"Búsqueda de iniciativas de reforma electoral federal, sin ventanas.",
               cli::kProgramName};
  // Exactly one subcommand. With none, parseInSpanish reports "falta la orden" and lists the
  // commands.
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       std::string(cli::kProgramName) + " " + exporting::programVersion(),
                       "Muestra la versión del programa y termina");

  // Each subcommand fills its own CriteriaOptions, so only the parsed one holds values. listas
  // gets no broad-search options.
  CriteriaOptions sqlOptions, contarOptions, buscarOptions, listasOptions;
  CLI::App* sql = app.add_subcommand("sql", "Muestra el texto SQL de la búsqueda");
  sqlOptions.addTo(*sql);
  sqlOptions.addBroadSearchTo(*sql);

  bool recordsOnly = false;
  std::optional<CountFormat> countFormat;
  CLI::App* contar = app.add_subcommand(
      "contar",
      "Muestra cuántas iniciativas y cuántos registros encuentra la búsqueda, sin escribir nada");
  contarOptions.addTo(*contar);
  contarOptions.addBroadSearchTo(*contar);
  // --registros and --formato can both be parsed; the conflict is refused after parsing.
  contar->add_flag("--registros", recordsOnly, "Muestra solo el número de registros");
  contar
      ->add_option("--formato", countFormat,
                   "json: {\"iniciativas\": N, \"registros\": M, \"casi_todas\": false}; no admite "
                   "--registros")
      ->transform(cli::choiceOf(std::map<std::string, CountFormat>{{"json", CountFormat::Json}}));

  std::string output;
  std::optional<OutputFormat> outputFormat;
  bool summaryOnly = false, outputBom = false;
  CLI::App* buscar =
      app.add_subcommand("buscar", "Realiza la búsqueda y escribe el libro o los datos");
  buscarOptions.addTo(*buscar);
  buscarOptions.addBroadSearchTo(*buscar);
  // The option is kept to test count() later: --salida is not marked required because --resumen
  // replaces it.
  CLI::Option* salida = buscar->add_option(
      "--salida", output,
      "Archivo que se escribirá (.xlsx, .csv, .json o .ndjson); «-» es la salida estándar");
  buscar->add_flag("--resumen", summaryOnly,
                   "Muestra las tablas del resumen (texto, o CSV con --formato csv) en lugar de "
                   "escribir los registros");
  buscar
      ->add_option("--formato", outputFormat,
                   "xlsx, csv, json o ndjson, un objeto JSON por línea (por omisión, según la "
                   "extensión de --salida; csv para «-»)")
      ->transform(cli::choiceOf(kOutputFormats));
  buscar->add_flag("--bom", outputBom, kBomHelp);

  std::optional<cli::ListsFormat> listsFormat;
  bool listsBom = false;
  CLI::App* listas = app.add_subcommand(
      "listas",
      "Muestra las listas de criterios bajo sus títulos, una entrada por línea (un salto de "
      "línea dentro de una entrada se muestra como «↵», otro carácter de control como "
      "«\\x1b»); con criterios, cada entrada con las iniciativas que encontraría junto con los "
      "demás");
  listasOptions.addTo(*listas);
  listas
      ->add_option("--formato", listsFormat,
                   "json o csv: cada lista con su título, su opción y sus entradas, cada una con "
                   "su número de iniciativas")
      ->transform(cli::choiceOf(std::map<std::string, cli::ListsFormat>{
          {"json", cli::ListsFormat::Json}, {"csv", cli::ListsFormat::Csv}}));
  listas->add_flag("--bom", listsBom, kBomHelp);

  std::string convertBase, convertOutput;
  CLI::App* convertir =
      app.add_subcommand("convertir", "Escribe la tabla de iniciativas en un archivo SQLite nuevo");
  // --base is optional and checked by kDatabasePath; --salida is required by the parser itself.
  convertir
      ->add_option("--base", convertBase,
                   "Base de datos (por omisión, Propuestario.mdb junto al programa)")
      ->check(cli::kDatabasePath);
  convertir->add_option("--salida", convertOutput, "Archivo SQLite que se creará; no debe existir")
      ->required();

  bool emptyCache = false;
  CLI::App* cache =
      app.add_subcommand("cache", "Muestra lo que el programa guarda en la carpeta de caché");
  cache->add_flag("--vaciar", emptyCache, "Quita todo lo guardado en la carpeta de caché");

  // Called only after every subcommand and option exists, as speakSpanish requires.
  cli::speakSpanish(app);
  // A returned code means help, version or a usage error was already printed; nothing runs.
  if (const auto ended =
          cli::parseInSpanish(app, static_cast<int>(joinedPointers.size()), joinedPointers.data()))
    return *ended;
  // require_subcommand(1) ensures exactly one subcommand was parsed, so the last case, reached by
  // elimination, is listas.
  if (sql->parsed()) return runSql(sqlOptions);
  if (contar->parsed()) {
    if (recordsOnly && countFormat) {
      printError("contar: --registros escribe solo el número de registros; no admite --formato");
      return kExitUsage;
    }
    return runContar(contarOptions, recordsOnly, countFormat);
  }
  if (buscar->parsed()) {
    // One of --salida and --resumen, not both.
    if (summaryOnly && salida->count() > 0) {
      printError("buscar: --resumen muestra las tablas y no escribe archivo; no admite --salida");
      return kExitUsage;
    }
    if (summaryOnly) return runResumen(buscarOptions, outputFormat, outputBom);
    if (salida->count() == 0) {
      printError("buscar: falta la opción obligatoria --salida (o --resumen)");
      return kExitUsage;
    }
    return runBuscar(buscarOptions, output, outputFormat, outputBom);
  }
  if (convertir->parsed()) return runConvertir(convertBase, convertOutput);
  if (cache->parsed()) return cli::runCache(emptyCache);
  // An empty listsFormat also differs from Csv, so --bom with text or JSON is refused.
  if (listsBom && listsFormat != cli::ListsFormat::Csv) {
    printError("--bom es solo para CSV: use también --formato csv.");
    return kExitUsage;
  }
  return cli::runListas(listasOptions, listsFormat, listsBom);
}

}  // namespace

int main(int argc, char** argv) {
  // Guarding must come before anything opens a file, so that no file takes descriptor 0, 1 or 2.
  // finishOutput then turns lost output into exit code 1.
  cli::guardStandardStreams();
  return cli::finishOutput(runCommandLine(argc, argv));
}
