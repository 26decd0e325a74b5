#include "cli/spanish_parser.h"

#include <cctype>
#include <filesystem>
#include <regex>
#include <vector>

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

// The option a library message is about: its first word that starts with a dash.
std::string optionIn(const std::string& message) {
  static const std::regex kOption(R"((^|[\s\[:=])(--?[A-Za-z0-9][A-Za-z0-9_-]*))");
  std::smatch match;
  return std::regex_search(message, match, kOption) ? match[2].str() : std::string();
}

// What follows "not expected:" in the library's message.
std::string extrasIn(const std::string& message) {
  const std::size_t colon = message.find("expected: ");
  return colon == std::string::npos ? message : message.substr(colon + 10);
}

// Library texts that a validator reports in English; a validator of ours speaks Spanish.
bool isLibraryValidatorText(const std::string& detail) {
  static const std::regex kEnglish(
      R"(^(Check |Value |File |Directory |Path |Failed |Invalid |Each )|\bnot in\b|\bFAILED\b)");
  return std::regex_search(detail, kEnglish);
}

// The subcommands of `app`, as "a, b o c".
std::string commandList(const CLI::App& app) {
  const std::vector<const CLI::App*> subs = app.get_subcommands({});
  std::string list;
  for (std::size_t i = 0; i < subs.size(); ++i)
    list += (i == 0 ? "" : i + 1 == subs.size() ? " o " : ", ") + subs[i]->get_name();
  return list;
}

// The parser's errors carry only an English text; the kind of error and the option it names
// are enough to say it in Spanish.
std::string spanishMessage(const CLI::App& app, const CLI::Error& error) {
  const std::string message = error.what();
  const std::string option = optionIn(message);
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    if (option.empty()) return "falta la orden, una de: " + commandList(app);
    return "falta la opción obligatoria " + option;
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return "no se esperaba: " + extrasIn(message);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
    return option.empty() ? "número de valores incorrecto" : "falta el valor de " + option;
  if (dynamic_cast<const CLI::ConversionError*>(&error))
    return option.empty() ? "valor no válido" : "valor no válido para " + option;
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    const std::size_t colon = message.find(": ");
    const std::string detail = colon == std::string::npos ? message : message.substr(colon + 2);
    if (!isLibraryValidatorText(detail)) return message;  // ours, already in Spanish
    return option.empty() ? "valor no válido" : "valor no válido para " + option;
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) ||
      dynamic_cast<const CLI::ExcludesError*>(&error))
    return "combinación de opciones no admitida: " + option;
  return "uso incorrecto de la orden";
}

std::string failureMessage(const CLI::App* app, const CLI::Error& error) {
  std::string command = std::filesystem::path(app->get_name()).filename().string();
  for (const CLI::App* sub : app->get_subcommands()) command += " " + sub->get_name();
  return command + ": " + spanishMessage(*app, error) + "\nPara ver las opciones: " + command +
         " --help\n";
}

// The options of `app` and of its parsed subcommands that take a value and were given.
void collectValuedOptions(const CLI::App& app, std::vector<const CLI::Option*>& options) {
  for (const CLI::Option* option : app.get_options())
    if (option->get_type_size() > 0 && option->get_items_expected_max() > 0 && option->count() > 0)
      options.push_back(option);
  for (const CLI::App* sub : app.get_subcommands()) collectValuedOptions(*sub, options);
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
  app.failure_message(failureMessage);
  translate(app);
  for (CLI::App* sub : app.get_subcommands({})) sub->failure_message(failureMessage);
}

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

}  // namespace cli
