#include "cli/spanish_parser.h"

#include <cctype>
#include <iostream>
#include <regex>
#include <vector>

#include "cli/diagnostics.h"
#include "store/spelling.h"
#include "text/text.h"

namespace cli {
namespace {

constexpr const char* kHelpDescription = "Muestra esta ayuda y termina";

// The library's type names, as the help shows them after an option.
std::string spanishTypeName(const std::string& name) {
  static const std::map<std::string, std::string> kTypes = {
      {"TEXT", "TEXTO"},   {"ENUM", "VALOR"},   {"INT", "ENTERO"},
      {"UINT", "ENTERO"},  {"FLOAT", "NÚMERO"}, {"BOOLEAN", "SÍ/NO"},
      {"FILE", "ARCHIVO"}, {"DIR", "CARPETA"},  {"PATH", "RUTA"}};
  const auto found = kTypes.find(name);
  return found == kTypes.end() ? name : found->second;
}

void translate(CLI::App& app) {
  app.set_help_flag("-h,--help", kHelpDescription);
  if (app.get_parent()) app.group("Órdenes");
  for (CLI::Option* option : app.get_options()) {
    if (option->get_group() == "Options") option->group("Opciones");
    if (option->get_type_size() == 0) continue;  // a flag shows no type
    // The type name without the validators' descriptions, which the help adds after ':'.
    std::string type = option->get_type_name();
    const std::size_t colon = type.find(':');
    if (colon != std::string::npos) type.erase(colon);
    option->type_name(spanishTypeName(type));
  }
  for (CLI::App* sub : app.get_subcommands({})) translate(*sub);
}

// The options a library message is about: its words that start with a dash.
std::vector<std::string> optionsIn(const std::string& message) {
  static const std::regex kOption(R"((^|[\s\[:=])(--?[A-Za-z0-9][A-Za-z0-9_-]*))");
  std::vector<std::string> options;
  for (auto m = std::sregex_iterator(message.begin(), message.end(), kOption);
       m != std::sregex_iterator(); ++m)
    options.push_back((*m)[2].str());
  return options;
}

// Library texts that a validator reports in English; a validator of ours speaks Spanish.
bool isLibraryValidatorText(const std::string& detail) {
  static const std::regex kEnglish(
      R"(^(Check |Value |File |Directory |Path |Failed |Invalid |Each )|\bnot in\b|\bFAILED\b)");
  return std::regex_search(detail, kEnglish);
}

// "a, b y c".
std::string joined(const std::vector<std::string>& names, const char* last) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
  return list;
}

std::vector<std::string> commandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

// "; ¿quiso decir «x»?" when some of `names` is close to what was typed.
std::string closestOf(const std::string& typed, const std::vector<std::string>& names,
                      const std::string& lead = "") {
  const std::vector<std::string> closest = store::closestTexts(typed, names, 1);
  return closest.empty() ? std::string()
                         : "; ¿quiso decir " + text::inGuillemets(lead + closest[0]) + "?";
}

std::string unknownCommand(const CLI::App& app, const std::string& typed) {
  const std::vector<std::string> names = commandNames(app);
  const std::string close = closestOf(typed, names);
  return "orden desconocida: " + text::inGuillemets(typed) +
         (close.empty() ? "; las órdenes son " + joined(names, " y ") : close);
}

std::string unknownOption(const CLI::App& app, const std::string& typed) {
  const std::string name = typed.substr(0, typed.find('='));
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options())
    for (const std::string& longName : option->get_lnames()) names.push_back(longName);
  const std::size_t dashes = name.find_first_not_of('-');
  return "opción desconocida: " + text::inGuillemets(name) +
         (dashes == std::string::npos ? "" : closestOf(name.substr(dashes), names, "--"));
}

bool looksLikeAnOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// What was left over: an unknown command, an unknown option, or words that no option takes,
// named as typed and in the order typed.
std::string leftOver(const CLI::App& app, const CLI::App& holder) {
  const std::vector<std::string> extras = holder.remaining();
  if (extras.empty()) return "uso incorrecto de la orden";
  if (looksLikeAnOption(extras[0])) return unknownOption(holder, extras[0]);
  if (&holder == &app && app.get_subcommands().empty()) return unknownCommand(app, extras[0]);
  std::string words;
  for (const std::string& word : extras) words += (words.empty() ? "" : " ") + word;
  return "no se esperaba: " + text::inGuillemets(words);
}

// The parser's errors carry only an English text; the kind of error, the options it names and
// the words left over are enough to say it in Spanish.
std::string spanishMessage(const CLI::App& app, const CLI::Error& error) {
  const std::string message = error.what();
  const std::vector<std::string> options = optionsIn(message);
  const std::string option = options.empty() ? std::string() : options.front();
  // The subcommand being parsed, where its words were left over.
  const CLI::App* command = &app;
  for (const CLI::App* sub : app.get_subcommands()) command = sub;
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    if (!option.empty()) return "falta la opción obligatoria " + option;
    if (!app.remaining().empty()) return leftOver(app, app);
    return "falta la orden, una de: " + joined(commandNames(app), " o ");
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error))
    return leftOver(app, command->remaining().empty() ? app : *command);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
    return option.empty() ? "número de valores incorrecto" : "falta el valor de " + option;
  if (dynamic_cast<const CLI::ConversionError*>(&error))
    return option.empty() ? "valor no válido" : "valor no válido para " + option;
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    const std::size_t colon = message.find(": ");
    const std::string detail = colon == std::string::npos ? message : message.substr(colon + 2);
    const std::string lead = option.empty() ? "valor no válido" : "valor no válido para " + option;
    return isLibraryValidatorText(detail) ? lead : lead + ": " + detail;
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) ||
      dynamic_cast<const CLI::ExcludesError*>(&error))
    return "combinación de opciones no admitida: " + joined(options, " y ");
  return "uso incorrecto de la orden";
}

// The options of `app` and of its parsed subcommands that take a value and were given.
void collectValuedOptions(const CLI::App& app, std::vector<const CLI::Option*>& options) {
  for (const CLI::Option* option : app.get_options())
    if (option->get_type_size() > 0 && option->get_items_expected_max() > 0 && option->count() > 0)
      options.push_back(option);
  for (const CLI::App* sub : app.get_subcommands()) collectValuedOptions(*sub, options);
}

// Throws a usage error for an option that takes a value but was given none.
void rejectOptionsWithoutValue(const CLI::App& app, int argc, const char* const* argv) {
  std::vector<const CLI::Option*> options;
  collectValuedOptions(app, options);
  for (const CLI::Option* option : options) {
    for (const std::string& longName : option->get_lnames()) {
      const std::string name = "--" + longName;
      for (int i = 1; i < argc; ++i) {
        if (argv[i] != name) continue;
        // The parser takes the next argument as the value unless it reads as an option.
        const std::string next = i + 1 < argc ? argv[i + 1] : "-";
        const bool nextIsOption =
            next.size() > 1 && next[0] == '-' && !std::isdigit(static_cast<unsigned char>(next[1]));
        if (i + 1 == argc || nextIsOption) throw CLI::ArgumentMismatch(name + ": falta su valor");
      }
    }
  }
}

}  // namespace

void speakSpanish(CLI::App& app) {
  auto formatter = app.get_formatter();
  formatter->label("Usage", "Uso");
  formatter->label("OPTIONS", "OPCIONES");
  formatter->label("SUBCOMMAND", "ORDEN");
  formatter->label("SUBCOMMANDS", "ÓRDENES");
  formatter->label("REQUIRED", "OBLIGATORIA");
  formatter->label("Positionals", "Argumentos");
  formatter->label("Env", "Variable");
  formatter->label("Needs", "Necesita");
  formatter->label("Excludes", "Excluye");
  translate(app);
}

std::optional<int> parseInSpanish(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
    rejectOptionsWithoutValue(app, argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // the help or the version
    std::string command = kProgramName;
    for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    std::cerr << command << ": " << spanishMessage(app, error)
              << "\nPara ver las opciones: " << command << " --help\n";
    return 2;
  }
}

}  // namespace cli
