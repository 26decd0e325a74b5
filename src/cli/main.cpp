// propuestario-cli: the headless way to the search window's search, for scripts and tests.
#include <CLI/CLI.hpp>

#include <atomic>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "cli/cache_command.h"
#include "cli/spanish_parser.h"
#include "cli/standard_output.h"
#include "cli/visible_text.h"
#include "database/database.h"
#include "database/query_watch.h"
#include "export/data_export.h"
#include "export/export.h"
#include "export/search_run.h"
#include "export/summary_report.h"
#include "files/program_folder.h"
#include "files/write_error.h"
#include "store/broad_search.h"
#include "store/choice_lists.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"
#include "text/text.h"

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// Ctrl+C, and the SIGTERM and SIGHUP that `timeout`, a closed terminal or the end of a session
// send, stop the running query; the command then ends with a message and leaves no file
// behind. A second signal ends the program at once. Holds the signal's number.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onInterrupt(int signal) { interrupted.store(signal); }

void stopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// As a shell reports a program ended by the signal: 130 for Ctrl+C, 143 and 129.
int exitInterrupted() { return 128 + interrupted.load(); }

class InterruptWatch : public exporting::ExportProgress {
 public:
  bool queryCancelled() override { return interrupted.load() != 0; }
  void exportProgress(long long, long long) override {}
};

// Tells a failed command's cause; a query stopped by a signal ends as the shell expects.
int failed(const database::DatabaseError& error) {
  std::cerr << error.what() << '\n';
  return error.cause() == database::FailureCause::Cancelled ? exitInterrupted() : kExitError;
}

// "--base ''" is a mistake to report, not a request for the default database.
const CLI::Validator kDatabasePath(
    [](const std::string& path) {
      return path.empty() ? std::string("la ruta de la base de datos está vacía") : std::string();
    },
    "RUTA");

struct CriteriaOptions {
  std::optional<std::string> legislatura, temaGeneral, temaEspecifico, instancia, partido,
      legislacion;
  std::string palabra, nombre, desde, hasta;
  std::string base;
  bool amplia = false;
  bool explain = false;

  void addTo(CLI::App& command) {
    // A list option given with an empty value ("--tema-especifico=") is a list whose text
    // the user erased: active, with the empty text.
    auto list = [&](const char* name, std::optional<std::string>& value, const char* help) {
      command.add_option(name, value, help)->expected(0, 1);
    };
    list("--legislatura", legislatura, "Legislatura (LVII, LVIII, LIX, LX, LXI)");
    list("--tema-general", temaGeneral, "Tema general");
    list("--tema-especifico", temaEspecifico, "Tema específico");
    list("--instancia", instancia, "Tipo de instancia u órgano que la presentó");
    list("--partido", partido, "Partido o grupo parlamentario");
    list("--legislacion", legislacion, "Legislación que se propone modificar");
    command.add_option("--palabra", palabra, "Palabra(s) clave")->expected(0, 1);
    command.add_option("--nombre", nombre, "Nombre de quien presentó la iniciativa")
        ->expected(0, 1);
    command.add_option("--desde", desde, "Fecha inicial, d/mm/aaaa")->expected(0, 1);
    command.add_option("--hasta", hasta, "Fecha final, d/mm/aaaa")->expected(0, 1);
    command
        .add_option("--base", base,
                    "Base de datos (por omisión, Propuestario.mdb junto al programa)")
        ->check(kDatabasePath);
  }

  // The broad search, on the commands that search.
  void addBroadSearchTo(CLI::App& command) {
    command.add_flag(
        "--amplia", amplia,
        "Búsqueda amplia de --palabra y --nombre: sin distinguir acentos, plurales ni orden "
        "de las palabras; \"frase exacta\", -palabra la excluye, palabra* como prefijo; "
        "los resultados, por relevancia; las palabras que nombran un partido, una legislatura, "
        "quién la presentó, una ley, un estado o años (LIX, PRD, 2007, 2005-2007, aprobadas) "
        "se toman como esos criterios, salvo entre comillas");
    command.add_flag("--explicar", explain,
                     "Con --amplia, muestra lo que se entendió de --palabra");
  }

  // A broad search lists the most relevant records first.
  store::SearchOrder order() const {
    return amplia ? store::SearchOrder::Relevance : store::SearchOrder::Usual;
  }

  store::SearchCriteria criteria() const {
    store::SearchCriteria c;
    c.amplia = amplia;
    if (legislatura) c.legislatura = *legislatura;
    if (temaGeneral) c.temaGeneral = *temaGeneral;
    if (temaEspecifico) c.temaEspecifico = *temaEspecifico;
    if (instancia) c.instancia = *instancia;
    if (partido) c.partido = *partido;
    if (legislacion) c.legislacion = *legislacion;
    c.palabra = palabra;
    c.legislador = nombre;
    c.desde = desde;
    c.hasta = hasta;
    return c;
  }

  std::string dbPath() const {
    return base.empty() ? store::databasePathIn(files::programFolder()) : base;
  }
};

void printList(const char* control, const std::vector<std::string>& entries) {
  std::cout << '[' << control << "]\n";
  for (const auto& entry : entries) std::cout << cli::onOneLine(entry) << '\n';
}

// Writes the broad search's index before a broad search that needs it; without it the search
// still runs, reading the texts themselves.
void prepareBroadSearch(const CriteriaOptions& options, database::QueryWatch* watch) {
  const store::SearchCriteria criteria = options.criteria();
  if (!criteria.amplia || (criteria.palabra.empty() && criteria.legislador.empty())) return;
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
  const auto vocabulary = questionVocabulary(options, watch);
  store::SearchPlan plan(options.criteria(), order, vocabulary ? &*vocabulary : nullptr);
  if (!plan.accepted()) {
    std::cerr << plan.dateMessage << '\n';
    return std::nullopt;
  }
  if (options.explain && !plan.explanation().empty()) said << plan.explanation() << '\n';
  return plan;
}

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
  if (!count.almostAll || count.initiatives == 0) return found;
  return "Ninguna tiene todas las palabras; " + found +
         (count.initiatives == 1 ? " tiene" : " tienen") + " casi todas";
}

int runContar(const CriteriaOptions& options, bool recordsOnly) {
  InterruptWatch watch;
  prepareBroadSearch(options, &watch);
  // The order changes no count: the usual one costs no ranking.
  const auto plan = searchPlanOrDateMessage(options, store::SearchOrder::Usual, &watch);
  if (!plan) return kExitUsage;
  try {
    const store::SearchCount count = store::countSearchResults(options.dbPath(), *plan, &watch);
    std::cout << (recordsOnly ? std::to_string(count.records) : countLine(count)) << '\n';
    return 0;
  } catch (const database::DatabaseError& error) {
    return failed(error);
  }
}

// What buscar writes: the workbook, or the records as data for scripts.
enum class OutputFormat { Xlsx, Csv, Json };

const std::map<std::string, OutputFormat> kOutputFormats{
    {"xlsx", OutputFormat::Xlsx}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};

// The format a file name asks for: ".csv" and ".json" name data files, the standard output
// gets CSV, and any other name the workbook.
OutputFormat formatOfOutput(const std::string& output) {
  if (output == exporting::kStandardOutput) return OutputFormat::Csv;
  std::string extension = std::filesystem::path(output).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".csv") return OutputFormat::Csv;
  if (extension == ".json") return OutputFormat::Json;
  return OutputFormat::Xlsx;
}

int runBuscar(const CriteriaOptions& options, const std::string& output,
              std::optional<OutputFormat> chosenFormat) {
  const OutputFormat format = chosenFormat.value_or(formatOfOutput(output));
  const bool toStandardOutput = output == exporting::kStandardOutput;
  if (toStandardOutput && format == OutputFormat::Xlsx) {
    std::cerr << "Un libro .xlsx no se escribe en la salida estándar; use --formato csv o json.\n";
    return kExitUsage;
  }
  InterruptWatch watch;
  const exporting::Exporter exporter = [&](const store::SearchPlan& plan,
                                           exporting::ExportProgress* progress) {
    if (format == OutputFormat::Xlsx)
      return exporting::exportSearchResults(
          plan.sql(), {options.dbPath(), files::programFolder(), output, true, plan.criteria()},
          progress);
    const auto dataFormat =
        format == OutputFormat::Csv ? exporting::DataFormat::Csv : exporting::DataFormat::Json;
    return exporting::exportSearchData(plan.sql(), {options.dbPath(), output, dataFormat},
                                       progress);
  };
  prepareBroadSearch(options, &watch);
  // With the data on the standard output, what the program says goes to standard error.
  std::ostream& said = toStandardOutput ? std::cerr : std::cout;
  const auto vocabulary = questionVocabulary(options, &watch);
  const exporting::SearchOutcome outcome = exporting::runSearch(
      options.criteria(), exporter, &watch, options.order(), vocabulary ? &*vocabulary : nullptr);
  if (options.explain && !outcome.explanation.empty()) said << outcome.explanation << '\n';
  switch (outcome.kind) {
    case exporting::SearchOutcome::Kind::InvalidDate:
      std::cerr << outcome.message() << '\n';
      return kExitUsage;
    case exporting::SearchOutcome::Kind::NoRecords:
      said << outcome.message() << '\n';
      return 0;
    case exporting::SearchOutcome::Kind::Failed:
      std::cerr << outcome.message() << '\n';
      return kExitError;
    case exporting::SearchOutcome::Kind::Cancelled:
      std::cerr << outcome.message() << '\n';
      return exitInterrupted();
    case exporting::SearchOutcome::Kind::Written:
      break;
  }
  for (const auto& warning : outcome.exported.warnings) std::cerr << warning << '\n';
  said << text::countOf(outcome.exported.records, "registro escrito", "registros escritos")
       << " en " << (toStandardOutput ? std::string("la salida estándar") : output) << '\n';
  return 0;
}

// The summary's tables on the standard output, as text or CSV, instead of the records.
int runResumen(const CriteriaOptions& options, std::optional<OutputFormat> chosenFormat) {
  if (chosenFormat && *chosenFormat == OutputFormat::Json) {
    std::cerr << "El resumen se escribe como texto o, con --formato csv, como CSV.\n";
    return kExitUsage;
  }
  const auto plan = searchPlanOrDateMessage(options);
  if (!plan) return kExitUsage;
  InterruptWatch watch;
  try {
    prepareBroadSearch(options, &watch);
    const exporting::SearchSummary summary =
        exporting::summarizeSearchResults(plan->sql(), options.dbPath(), &watch);
    std::cout << (chosenFormat ? exporting::summaryCsv(summary) : exporting::summaryText(summary));
    return 0;
  } catch (const database::DatabaseError& error) {
    return failed(error);
  }
}

int runListas(const CriteriaOptions& options) {
  InterruptWatch watch;
  try {
    if (options.temaGeneral) {
      printList("temaEspecificoCbo",
                store::fillSpecificTopics(options.dbPath(), *options.temaGeneral, &watch));
      return 0;
    }
    const store::CriteriaLists lists = store::fillCriteriaLists(options.dbPath(), &watch);
    printList("legislaturaCbo", lists.legislaturas);
    printList("temaGralCbo", lists.temasGenerales);
    printList("partidoCbo", lists.partidos);
    printList("instanciaCbo", lists.instancias);
    printList("legislacionCbo", lists.legislaciones);
    return 0;
  } catch (const database::DatabaseError& error) {
    return failed(error);
  }
}

int runConvertir(const std::string& base, const std::string& output) {
  const std::string dbPath = base.empty() ? store::databasePathIn(files::programFolder()) : base;
  InterruptWatch watch;
  try {
    store::StoreOperation operation(dbPath, &watch);
    const long long records = operation.copyInitiativesTo(output);
    std::cout << text::countOf(records, "registro escrito", "registros escritos") << " en "
              << output << '\n';
    return 0;
  } catch (const database::DatabaseError& error) {
    return failed(error);
  } catch (const files::WriteError& error) {
    std::cerr << error.what() << '\n';
    return kExitError;
  }
}

// The free texts take a value that begins with "-" (an excluded word: --palabra -reelección) as
// their value, which the parser would otherwise read as an option: it is joined to its option
// (--palabra=-reelección). A value that begins with "--" is left for the parser to refuse.
std::vector<std::string> withDashedValuesJoined(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    const bool freeText = args[i] == "--palabra" || args[i] == "--nombre";
    const std::string& next = args[i + 1];
    if (freeText && next.size() > 1 && next[0] == '-' && next[1] != '-') {
      args[i] += "=" + next;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }
  return args;
}

int runCommandLine(int originalArgc, char** originalArgv) {
  stopOnInterrupt();
  std::vector<std::string> joined = withDashedValuesJoined(originalArgc, originalArgv);
  std::vector<char*> joinedPointers;
  for (std::string& arg : joined) joinedPointers.push_back(arg.data());
  const int argc = static_cast<int>(joinedPointers.size());
  char** argv = joinedPointers.data();
  CLI::App app{"Búsqueda de iniciativas de reforma electoral federal, sin ventanas.",
               "propuestario-cli"};
  app.require_subcommand(1);

  CriteriaOptions sqlOptions, contarOptions, buscarOptions, listasOptions;
  std::string output;
  std::optional<OutputFormat> outputFormat;
  CLI::App* sql = app.add_subcommand("sql", "Muestra el texto SQL de la búsqueda");
  sqlOptions.addTo(*sql);
  sqlOptions.addBroadSearchTo(*sql);
  bool recordsOnly = false;
  CLI::App* contar = app.add_subcommand(
      "contar",
      "Muestra cuántas iniciativas y cuántos registros encuentra la búsqueda, sin escribir nada");
  contarOptions.addTo(*contar);
  contarOptions.addBroadSearchTo(*contar);
  contar->add_flag("--registros", recordsOnly, "Muestra solo el número de registros");
  CLI::App* buscar =
      app.add_subcommand("buscar", "Realiza la búsqueda y escribe el libro o los datos");
  buscarOptions.addTo(*buscar);
  buscarOptions.addBroadSearchTo(*buscar);
  bool summaryOnly = false;
  CLI::Option* salida = buscar->add_option(
      "--salida", output,
      "Archivo que se escribirá (.xlsx, .csv o .json); «-» es la salida estándar");
  buscar->add_flag("--resumen", summaryOnly,
                   "Muestra las tablas del resumen (texto, o CSV con --formato csv) en lugar de "
                   "escribir los registros");
  buscar
      ->add_option("--formato", outputFormat,
                   "xlsx, csv o json (por omisión, según la extensión de --salida; csv para «-»)")
      ->transform(cli::choiceOf(kOutputFormats));
  CLI::App* listas = app.add_subcommand(
      "listas",
      "Muestra las listas de criterios, una entrada por línea (un salto de línea dentro de una "
      "entrada se muestra como «↵», otro carácter de control como «\\x1b»)");
  listasOptions.addTo(*listas);
  std::string convertBase, convertOutput;
  CLI::App* convertir =
      app.add_subcommand("convertir", "Escribe la tabla de iniciativas en un archivo SQLite nuevo");
  convertir
      ->add_option("--base", convertBase,
                   "Base de datos (por omisión, Propuestario.mdb junto al programa)")
      ->check(kDatabasePath);
  convertir->add_option("--salida", convertOutput, "Archivo SQLite que se creará; no debe existir")
      ->required();

  bool emptyCache = false;
  CLI::App* cache =
      app.add_subcommand("cache", "Muestra lo que el programa guarda en la carpeta de caché");
  cache->add_flag("--vaciar", emptyCache, "Quita todo lo guardado en la carpeta de caché");

  cli::speakSpanish(app);
  try {
    app.parse(argc, argv);
    cli::rejectOptionsWithoutValue(app, argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : kExitUsage;
  }
  if (sql->parsed()) return runSql(sqlOptions);
  if (contar->parsed()) return runContar(contarOptions, recordsOnly);
  if (buscar->parsed()) {
    // One of --salida and --resumen, not both.
    if (summaryOnly && salida->count() > 0) {
      std::cerr
          << "buscar: --resumen muestra las tablas y no escribe archivo; no admite --salida\n";
      return kExitUsage;
    }
    if (summaryOnly) return runResumen(buscarOptions, outputFormat);
    if (salida->count() == 0) {
      std::cerr << "buscar: falta la opción obligatoria --salida (o --resumen)\n";
      return kExitUsage;
    }
    return runBuscar(buscarOptions, output, outputFormat);
  }
  if (convertir->parsed()) return runConvertir(convertBase, convertOutput);
  if (cache->parsed()) return cli::runCache(emptyCache);
  return runListas(listasOptions);
}

}  // namespace

int main(int argc, char** argv) {
  cli::guardStandardStreams();
  return cli::finishOutput(runCommandLine(argc, argv));
}
