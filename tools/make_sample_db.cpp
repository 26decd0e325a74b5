// Writes the sample initiatives database: 789 made-up initiatives of electoral reform in
// 2,278 thematic records over the five legislatures, deterministic from a fixed seed.
// Every person named here is invented.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "store/store.h"

namespace {

// Equals the sum of the five legislatures' initiative counts (95 + 150 + 165 + 175 + 204 = 789).
// One folio is issued per initiative, so folios run from 1 to 789.
constexpr int kInitiatives = 789;
// The exact number of rows written. recordsPerInitiative shares it out among the initiatives so
// that the per-initiative counts add up to this figure.
constexpr int kRecords = 2278;

// A small deterministic generator: the same file on every machine.
class Random {
 public:
  // The seed fixes the whole sequence of numbers. Any change to the seed, or to the order in which
  // the generator is called, changes every row after that point.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Advances a 64-bit linear congruential state, letting unsigned wraparound act as the modulus.
  // It returns the top 31 bits, because the low bits of such a generator repeat with short
  // periods.
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // Gives a value in [0, n) by taking the remainder. n must be positive, since n = 0 would mean
  // dividing by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  // Consumes one draw and is true for about percent out of 100 values. chance(0) is never true and
  // chance(100) is always true.
  bool chance(int percent) { return below(100) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    // Indexes with below(size), so the vector must not be empty.
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }

 private:
  std::uint64_t state_;
};

// A plain calendar date with a 1-based month and day. It does no range checks of its own.
struct Date {
  int year, month, day;
};

// Counts the year from March, so that any leap day falls at the end of the counted year. It then
// works in 400-year eras of 146097 days. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306,
// doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
int daysFromCivil(int y, int m, int d) {  // days since 1970-01-01
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, using the same March-based eras. A day count of 0 gives back
// 1970-01-01, and the days spread between a legislature's bounds are turned back into dates here.
Date civilFromDays(int z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp + (mp < 10 ? 3 : -9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// One legislature. Codes are drawn from lowestCode to highestCode inclusive, and requiredCodes are
// always among them. That range must hold at least `initiatives` distinct numbers, or codeNumbers
// never finishes. The parties vector must not be empty, because initiativeRow picks from it.
struct Legislature {
  const char* numeral;
  Date first, last;
  int initiatives;
  int lowestCode, highestCode;
  std::vector<int> requiredCodes;
  std::vector<std::string> parties;
};

// The legislatures in time order, which is also the order in which folios are issued. The required
// codes include 512 in LX, which applySpecialCases looks for as "512-LX".
const std::vector<Legislature> kLegislatures = {
    {"LVII", {1997, 10, 14}, {2000, 8, 31}, 95, 1, 240, {}, {"PRI", "PAN", "PRD", "PT", "PVEM"}},
    {"LVIII",
     {2000, 9, 5},
     {2003, 8, 28},
     150,
     1,
     320,
     {},
     {"PRI", "PAN", "PRD", "PVEM", "PT", "Convergencia", "PSN", "PAS"}},
    {"LIX",
     {2003, 9, 4},
     {2006, 8, 30},
     165,
     1,
     330,
     {},
     {"PRI", "PAN", "PRD", "PVEM", "PT", "Convergencia"}},
    {"LX",
     {2006, 9, 5},
     {2009, 8, 27},
     175,
     300,
     600,
     {443, 447, 497, 512},
     {"PRI", "PAN", "PRD", "PVEM", "PT", "Convergencia", "Nueva Alianza", "Alternativa"}},
    {"LXI",
     {2009, 9, 3},
     {2011, 4, 30},
     204,
     560,
     1020,
     {600, 640, 641, 778, 1012},
     {"PRI", "PAN", "PRD", "PVEM", "PT", "Convergencia", "Nueva Alianza"}},
};

// A subject area. A topic whose specifics are empty yields a single thematic record with an empty
// specific topic.
struct Topic {
  std::string general;
  std::vector<std::string> specifics;  // empty: the topic has no specific topics
  std::string phrase;                  // used in titles and syntheses
};

// Thematic records walk this list from an initiative's main topic, wrapping around at the end. An
// initiative gets at most six records and each topic adds at least one, so no topic is visited
// twice for the same initiative.
const std::vector<Topic> kTopics = {
    {"Autoridades electorales",
     {"Consejo General del IFE", "Integración del Tribunal Electoral",
      "Designación de consejeros electorales", "Servicio profesional electoral"},
     "la integración y funcionamiento de las autoridades electorales"},
    {"Candidaturas",
     {"Candidaturas independientes", "Candidaturas comunes", "Requisitos de elegibilidad",
      "Registro de candidatos"},
     "el registro de candidaturas"},
    {"Delitos electorales",
     {"Tipificación de delitos", "Fiscalía especializada", "Sanciones a servidores públicos"},
     "los delitos electorales y sus sanciones"},
    {"Equidad de género",
     {"Cuotas de género", "Paridad en candidaturas", "Liderazgo político de las mujeres"},
     "la equidad entre mujeres y hombres en la postulación"},
    {"Financiamiento y fiscalización",
     {"Financiamiento público", "Financiamiento privado", "Topes de gastos de campaña",
      "Fiscalización de recursos", "Secreto bancario y fiduciario"},
     "el financiamiento y la fiscalización de los partidos"},
    {"Justicia electoral",
     {"Medios de impugnación", "Nulidad de elecciones",
      "Juicio para la protección de los derechos político-electorales"},
     "el sistema de medios de impugnación"},
    {"Medios de comunicación",
     {"Acceso a radio y televisión", "Propaganda gubernamental", "Debates entre candidatos",
      "Encuestas y sondeos de opinión"},
     "el acceso de los partidos a los medios de comunicación"},
    {"Participación ciudadana",
     {"Plebiscito", "Referéndum", "Iniciativa ciudadana", "Revocación de mandato"},
     "los mecanismos de participación ciudadana"},
    {"Partidos políticos",
     {"Registro de partidos", "Coaliciones", "Democracia interna", "Pérdida de registro",
      "Agrupaciones políticas nacionales"},
     "el régimen de los partidos políticos"},
    {"Procesos electorales",
     {"Calendario electoral", "Precampañas", "Campañas electorales", "Casillas y funcionarios",
      "Cómputos y resultados"},
     "la organización de los procesos electorales"},
    {"Reelección", {}, "la reelección inmediata de legisladores y ayuntamientos"},
    {"Sistema electoral",
     {"Representación proporcional", "Integración de las cámaras", "Distritación",
      "Segunda vuelta electoral"},
     "la fórmula de representación y la integración del Congreso"},
    {"Voto de los mexicanos en el extranjero",
     {"Credencial para votar en el extranjero", "Voto postal", "Voto electrónico"},
     "el voto de los mexicanos residentes en el extranjero"},
};

// Compared by content, not by pointer, both in datedVersion and when choosing the dated fields.
const char* const kConstitution = "Constitución Política de los Estados Unidos Mexicanos";
// Also listed in kSecondaryLaws, so a chosen secondary law can be the electoral code too, which
// then fills Fecha2.
const char* const kElectoralCode = "Código Federal de Instituciones y Procedimientos Electorales";

// Must hold at least three distinct names, because up to three distinct laws are drawn from it for
// "Ley Secundaria".
const std::vector<std::string> kSecondaryLaws = {
    kElectoralCode,
    "Ley General del Sistema de Medios de Impugnación en Materia Electoral",
    "Ley Orgánica del Congreso General de los Estados Unidos Mexicanos",
    "Ley Federal de Radio y Televisión",
    "Código Penal Federal",
    "Ley Orgánica del Poder Judicial de la Federación",
    "Ley Federal de Responsabilidades Administrativas de los Servidores Públicos",
    "Ley Federal de Transparencia y Acceso a la Información Pública Gubernamental",
    "Ley General de Población",
};

// The invented person names are built from these lists. Each name is one first name and two
// surnames, and the two surnames can be the same.
const std::vector<std::string> kFirstNames = {
    "María Elena",  "José Luis", "Ana Laura",        "Juan Carlos",    "Rosa María",
    "Miguel Ángel", "Guadalupe", "Francisco Javier", "Leticia",        "Jorge Alberto",
    "Patricia",     "Héctor",    "Martha Beatriz",   "Raúl",           "Claudia Ivonne",
    "Sergio",       "Verónica",  "Arturo",           "Norma Angélica", "Ramón",
    "Lucía",        "Efraín",    "Irma Yolanda",     "Gonzalo",        "Silvia Estela",
    "Rubén Darío"};
const std::vector<std::string> kSurnames = {
    "Arriaga",  "Bustamante", "Cervantes", "Domínguez",  "Escamilla", "Fuentes", "Galindo",
    "Hinojosa", "Ibarra",     "Jiménez",   "Lozano",     "Montaño",   "Núñez",   "Ochoa",
    "Peña",     "Quintero",   "Rendón",    "Saldaña",    "Treviño",   "Urquiza", "Valdivia",
    "Zamudio",  "Olvera",     "Castañeda", "Echeverría", "Muñoz"};
// Only used for presentations by a state congress, whose name then embeds the state.
const std::vector<std::string> kStates = {"Jalisco",    "Chihuahua",       "Oaxaca",
                                          "Nuevo León", "Michoacán",       "Estado de México",
                                          "Querétaro",  "Yucatán",         "Baja California",
                                          "Guanajuato", "San Luis Potosí", "Sonora"};
// Index 0, the pending status, is favoured for initiatives from 2010 on.
const std::vector<std::string> kStatuses = {"Pendiente en comisiones de cámara de origen",
                                            "Aprobada en cámara de origen",
                                            "Desechada",
                                            "Publicada en el Diario Oficial de la Federación",
                                            "Dictaminada en sentido negativo",
                                            "Retirada por su autor"};
const std::vector<std::string> kCommittees = {"Gobernación",
                                              "Puntos Constitucionales",
                                              "Gobernación y Puntos Constitucionales",
                                              "Estudios Legislativos",
                                              "Participación Ciudadana",
                                              "Justicia",
                                              "Radio, Televisión y Cinematografía",
                                              "Equidad y Género",
                                              "Reforma del Estado"};
const std::vector<std::string> kRemarks = {
    "Turnada a comisiones unidas.", "Presentada en la Comisión Permanente.",
    "Se acumuló a otras iniciativas en el dictamen.",
    "Suscrita por integrantes de varios grupos parlamentarios.",
    "Con opinión de la Comisión de Presupuesto y Cuenta Pública."};
const std::vector<std::string> kActions = {"Propone reformar", "Plantea adicionar",
                                           "Busca precisar", "Pretende modificar",
                                           "Sugiere establecer nuevas reglas para"};

// Picks the dd-mm-yyyy version of the law in force on the presentation day. For the constitution,
// 2007-11-12 gives "22-08-1996" and 2007-11-13 gives "13-11-2007". Every other law gets the second
// pair of dates.
std::string datedVersion(const char* law, const Date& presented) {
  const int day = daysFromCivil(presented.year, presented.month, presented.day);
  if (law == std::string(kConstitution))
    return day < daysFromCivil(2007, 11, 13) ? "22-08-1996" : "13-11-2007";
  return day < daysFromCivil(2008, 1, 14) ? "22-11-1996" : "14-01-2008";
}

// Holds one value per Column. A true isNull wins over any text when the row is bound. Both arrays
// start out empty or false.
struct Row {
  // Numeric columns keep their digits here and are parsed only when bound.
  std::array<std::string, 31> text;
  std::array<bool, 31> isNull{};
};

// The order must match kColumnNames and the 31 placeholders of the insert. Partido1 + p and Ley1 +
// l depend on those columns being consecutive.
enum Column {
  Folio,
  Codigo,
  LegislaturaCol,
  TemaGeneral,
  TemaEspecifico,
  Titulo,
  PresentadaPor,
  NombrePresento,
  LegislaturaEstatal,
  Partido1,
  Partido2,
  Partido3,
  Partido4,
  Partido5,
  Dia,
  Mes,
  Anio,
  Status,
  Comision,
  Contenido,
  Normatividad,
  Ley1,
  Ley2,
  Ley3,
  Ley4,
  Ley5,
  Ley6,
  Ley7,
  Observaciones,
  Fecha1,
  Fecha2
};

// Indexed 0 to 30 when the table is created, so it must name at least 31 columns, in Column order.
const auto& kColumnNames = store::kInitiativeColumns;

// These four columns are declared INTEGER and bound with stoll, so their texts must be plain
// digits.
bool isNumericColumn(int c) { return c == Folio || c == Dia || c == Mes || c == Anio; }

// The set removes duplicate draws and keeps the codes ascending. Because dates also rise with the
// index, earlier initiatives get lower codes. Draws stop once the set is as large as the
// legislature's initiative count.
std::vector<int> codeNumbers(Random& random, const Legislature& legislature) {
  std::set<int> numbers(legislature.requiredCodes.begin(), legislature.requiredCodes.end());
  while (static_cast<int>(numbers.size()) < legislature.initiatives)
    numbers.insert(legislature.lowestCode +
                   random.below(legislature.highestCode - legislature.lowestCode + 1));
  return {numbers.begin(), numbers.end()};
}

// Starts each initiative with 1 to 5 records. It then nudges random entries by one, staying within
// 1 to 6, until the total is exactly kRecords. For example, a first total of 2300 needs 22
// decrements applied to counts above 1.
std::vector<int> recordsPerInitiative(Random& random) {
  std::vector<int> counts(kInitiatives);
  int total = 0;
  // Assigns first, then adds the new count to the total.
  for (int& c : counts) total += c = 1 + random.below(5);
  while (total != kRecords) {
    int& c = counts[static_cast<std::size_t>(random.below(kInitiatives))];
    if (total < kRecords && c < 6)
      ++c, ++total;
    else if (total > kRecords && c > 1)
      --c, --total;
  }
  return counts;
}

std::string lowerFirst(std::string text) {
  // Lowers only the first byte, which is enough for the ASCII capitals that begin every general
  // topic ("Reelección" becomes "reelección").
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string personName(Random& random) {
  return random.pick(kFirstNames) + " " + random.pick(kSurnames) + " " + random.pick(kSurnames);
}

// The fields that every thematic record of one initiative shares.
Row initiativeRow(Random& random, int folio, const Legislature& legislature, int code,
                  const Date& date, const Topic& mainTopic) {
  // The thematic columns are left empty here. main overwrites them for each record of the
  // initiative.
  Row row;
  auto set = [&](int column, std::string value) {
    row.text[static_cast<std::size_t>(column)] = std::move(value);
  };
  auto setNull = [&](int column) { row.isNull[static_cast<std::size_t>(column)] = true; };

  set(Folio, std::to_string(folio));
  set(Codigo, std::to_string(code) + "-" + legislature.numeral);
  set(LegislaturaCol, legislature.numeral);
  set(Dia, std::to_string(date.day));
  set(Mes, std::to_string(date.month));
  set(Anio, std::to_string(date.year));

  // Who presented it.
  const int who = random.below(100);
  // The state stays "No aplica" unless a state congress presented the initiative.
  std::string body, name, state = "No aplica";
  std::vector<std::string> parties;
  // The shares are 58% deputy, 22% senator, 8% state congress, 5% parliamentary group, 3% federal
  // executive and 4% Mexico City assembly.
  if (who < 58) {
    body = "Diputado";
    name = "Dip. " + personName(random);
    parties.push_back(random.pick(legislature.parties));
    if (random.chance(15)) parties.push_back(random.pick(legislature.parties));
  } else if (who < 80) {
    body = "Senador";
    name = "Sen. " + personName(random);
    parties.push_back(random.pick(legislature.parties));
  } else if (who < 88) {
    body = "Congreso Estatal";
    state = random.pick(kStates);
    name = "Congreso del Estado de " + state;
  } else if (who < 93) {
    body = "Grupo Parlamentario";
    parties.push_back(random.pick(legislature.parties));
    name = "Grupo Parlamentario del " + parties.front();
  } else if (who < 96) {
    body = "Ejecutivo Federal";
    name = "Titular del Poder Ejecutivo Federal";
  } else {
    body = "Asamblea Legislativa del Distrito Federal";
    name = "Asamblea Legislativa del Distrito Federal";
  }
  // A deputy's second party that repeats the first is dropped. With at most two entries, removing
  // adjacent duplicates is enough.
  parties.erase(std::unique(parties.begin(), parties.end()), parties.end());
  set(PresentadaPor, body);
  set(NombrePresento, name);
  // Makes the column null even though its text was set, since the null flag overrides the text at
  // binding.
  if (random.chance(2)) setNull(NombrePresento);
  set(LegislaturaEstatal, state);
  // Draws a random number only for party columns the presenter did not fill. The number of draws
  // therefore depends on how many parties were set.
  for (int p = 0; p < 5; ++p) {
    const auto index = static_cast<std::size_t>(p);
    if (index < parties.size())
      set(Partido1 + p, parties[index]);
    else if (random.chance(3))
      setNull(Partido1 + p);
    else
      set(Partido1 + p, "No aplica");
  }

  // The law it would modify.
  const int law = random.below(100);
  std::string kind;
  // The shares are 35% constitution, 28% electoral code, 17% "Ley Secundaria", 5% "Decreto", 5%
  // "No aplica", and 10% one named secondary law.
  if (law < 35)
    kind = kConstitution;
  else if (law < 63)
    kind = kElectoralCode;
  else if (law < 80)
    kind = "Ley Secundaria";
  else if (law < 85)
    kind = "Decreto";
  else if (law < 90)
    kind = "No aplica";
  else
    kind = random.pick(kSecondaryLaws);
  set(Normatividad, kind);
  set(Fecha1, (kind == kConstitution || kind == kElectoralCode) && random.chance(85)
                  ? datedVersion(kind.c_str(), date)
                  : "");
  // Only "Ley Secundaria" lists laws in the Ley columns, 1 to 3 distinct ones. Every other kind
  // leaves all seven columns to "No aplica" or null.
  int secondary = kind == "Ley Secundaria" ? 1 + random.below(3) : 0;
  std::vector<std::string> laws;
  while (static_cast<int>(laws.size()) < secondary) {
    const std::string& candidate = random.pick(kSecondaryLaws);
    if (std::find(laws.begin(), laws.end(), candidate) == laws.end()) laws.push_back(candidate);
  }
  // Set when the electoral code is among the listed laws, which is what fills Fecha2.
  bool electoralCodeAmongThem = false;
  // Like the party columns, an unused law column is null in 2% of cases and "No aplica" otherwise.
  for (int l = 0; l < 7; ++l) {
    const auto index = static_cast<std::size_t>(l);
    if (index < laws.size()) {
      set(Ley1 + l, laws[index]);
      electoralCodeAmongThem = electoralCodeAmongThem || laws[index] == kElectoralCode;
    } else if (random.chance(2)) {
      setNull(Ley1 + l);
    } else {
      set(Ley1 + l, "No aplica");
    }
  }
  set(Fecha2, electoralCodeAmongThem ? datedVersion(kElectoralCode, date) : "");

  // The title names the first listed law, or the electoral code for decrees and "No aplica". A
  // name that starts with "Ley" or "Constitución" takes " la ". Any other name takes "l ", which
  // turns "de" into "del", so "Código ..." becomes "del Código ...".
  const std::string lawName = kind == "Ley Secundaria" ? laws.front()
                              : (kind == "Decreto" || kind == "No aplica")
                                  ? std::string(kElectoralCode)
                                  : kind;
  set(Titulo, "Que reforma y adiciona diversas disposiciones de" +
                  std::string(lawName.rfind("Ley", 0) == 0 || lawName.rfind("Constitución", 0) == 0
                                  ? " la "
                                  : "l ") +
                  lawName + ", en materia de " + lowerFirst(mainTopic.general) + ".");
  set(Contenido,
      random.pick(kActions) + " " + mainTopic.phrase + ". " +
          "La iniciativa argumenta que la reforma fortalecería la certeza, la legalidad y "
          "la equidad de la contienda electoral.");
  // Before 2010 every status is equally likely. From 2010 on, 80% are pending and the other 20%
  // are a uniform pick, which can also be pending.
  const bool old = date.year < 2010;
  set(Status,
      old ? random.pick(kStatuses) : (random.chance(80) ? kStatuses[0] : random.pick(kStatuses)));
  set(Comision, random.pick(kCommittees));
  // 60% null, 10% empty string and 30% a remark, so that null and empty observations both occur.
  const int remark = random.below(100);
  if (remark < 60)
    setNull(Observaciones);
  else if (remark < 70)
    set(Observaciones, "");
  else
    set(Observaciones, random.pick(kRemarks));
  // Contains no thematic fields yet, and applySpecialCases may still change it.
  return row;
}

// The cases that searches, lists and links single out.
void applySpecialCases(Row& row, int folio) {
  // Runs after all random draws for the initiative and uses none itself, so these edits leave the
  // rest of the file unchanged.
  auto& text = row.text;
  const std::string code = text[Codigo];
  // Code 512 is required in LX, so this padded code is always present.
  if (code == "512-LX") text[Codigo] = " 512-LX ";
  if (folio == 288) {
    text[Normatividad] = "Ley Secundaria";
    text[Ley1] = "Ley de Premios, Estímulos y Recompensas Civiles";
    // Cleared because the random fill may have made Ley1 null.
    row.isNull[Ley1] = false;
    text[Fecha2] = "";
  }
  if (folio == 301) {  // a party that appears only in the fourth party column
    text[Partido4] = "Independiente";
    row.isNull[Partido4] = false;
  }
  // An empty presenter, unlike the null presenter name that occurs elsewhere.
  if (folio == 402) text[PresentadaPor] = "";
  if (folio == 515) {
    // Builds one long title that lists fourteen subjects.
    std::string title =
        "Que reforma los artículos 41, 52, 53, 54, 55, 56, 60, 63, 99 y 116 de la " +
        std::string(kConstitution) + ", en materia de";
    const char* subjects[] = {
        " integración de las cámaras del Congreso de la Unión,",
        " representación proporcional,",
        " financiamiento público de los partidos políticos,",
        " fiscalización de los recursos de las agrupaciones políticas,",
        " acceso a la radio y la televisión en los tiempos del Estado,",
        " duración de las campañas y precampañas,",
        " candidaturas independientes a cargos de elección popular,",
        " coaliciones y candidaturas comunes,",
        " nulidad de elecciones por rebase de topes de gastos,",
        " facultades del Tribunal Electoral del Poder Judicial de la Federación,",
        " designación escalonada de los consejeros electorales,",
        " voto de los mexicanos residentes en el extranjero,",
        " organización de los procesos electorales locales y",
        " régimen de responsabilidades de los servidores públicos que intervengan en las "
        "elecciones."};
    for (const char* subject : subjects) title += subject;
    text[Titulo] = title;
  }
}

// SQLITE_DONE counts as success because a finished insert step returns it. Any other code prints
// the connection's message and ends the process.
void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "make_sample_db: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: make_sample_db ARCHIVO\n");
    return 2;
  }
  const std::string path = argv[1];
  // Deletes any existing file first, so the CREATE TABLE below starts fresh. If no file exists,
  // the failed removal is ignored.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "abrir");

  // Numeric columns are INTEGER. Every other column is TEXT COLLATE NOCASE, so comparisons on it
  // ignore ASCII case.
  std::string create = "CREATE TABLE iniciativas (";
  for (int c = 0; c < 31; ++c)
    create += std::string(c ? ", " : "") + kColumnNames[c] +
              (isNumericColumn(c) ? " INTEGER" : " TEXT COLLATE NOCASE");
  create += ")";
  check(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), db, "journal");
  check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db, "crear tabla");
  // All rows go into one transaction, committed at the end.
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO iniciativas VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr),
        db, "preparar");

  // recordsPerInitiative runs before any legislature, so it takes the first draws of the seeded
  // sequence.
  Random random(20110430);
  const std::vector<int> counts = recordsPerInitiative(random);
  int folio = 0;
  for (const Legislature& legislature : kLegislatures) {
    // Codes are drawn per legislature, just before its initiatives, so they take their place in
    // the same sequence.
    const std::vector<int> codes = codeNumbers(random, legislature);
    const int firstDay =
        daysFromCivil(legislature.first.year, legislature.first.month, legislature.first.day);
    const int lastDay =
        daysFromCivil(legislature.last.year, legislature.last.month, legislature.last.day);
    // Folios run on across legislatures: LVII has 1 to 95 and LVIII starts at 96.
    for (int i = 0; i < legislature.initiatives; ++i) {
      ++folio;
      // Dates spread evenly from the first to the last day of the legislature.
      const int day = firstDay + static_cast<int>(static_cast<long long>(lastDay - firstDay) * i /
                                                  std::max(1, legislature.initiatives - 1));
      // For LVII, i = 0 falls on 1997-10-14 and i = 94 on 2000-08-31. The long long keeps the
      // product from overflowing, and max(1, ...) avoids dividing by zero for a legislature with a
      // single initiative.
      const Date date = civilFromDays(day);
      const std::size_t topicIndex =
          static_cast<std::size_t>(random.below(static_cast<int>(kTopics.size())));
      Row row = initiativeRow(random, folio, legislature, codes[static_cast<std::size_t>(i)], date,
                              kTopics[topicIndex]);
      applySpecialCases(row, folio);
      // One thematic record per (general, specific) topic, starting at the main topic.
      std::vector<std::pair<std::string, std::string>> themes;
      // Starts at the main topic and takes the first 1 to n specifics of each topic in turn,
      // wrapping around, until the initiative's count is reached. With a count of 3 and main topic
      // "Reelección", this gives ("Reelección", "") and then two "Sistema electoral" pairs.
      for (std::size_t t = topicIndex;
           static_cast<int>(themes.size()) < counts[static_cast<std::size_t>(folio - 1)]; ++t) {
        const Topic& topic = kTopics[t % kTopics.size()];
        if (topic.specifics.empty()) {
          themes.emplace_back(topic.general, "");
          continue;
        }
        const int take = 1 + random.below(static_cast<int>(topic.specifics.size()));
        for (int s = 0; s < take && static_cast<int>(themes.size()) <
                                        counts[static_cast<std::size_t>(folio - 1)];
             ++s)
          themes.emplace_back(topic.general, topic.specifics[static_cast<std::size_t>(s)]);
      }
      for (const auto& [general, specific] : themes) {
        row.text[TemaGeneral] = general;
        row.text[TemaEspecifico] = specific;
        // Recomputed for every record because the row is reused. An empty specific topic is null
        // for even folios and an empty string for odd ones.
        row.isNull[TemaEspecifico] = specific.empty() && folio % 2 == 0;
        for (int c = 0; c < 31; ++c) {
          const auto index = static_cast<std::size_t>(c);
          // Placeholders are numbered from 1. SQLITE_TRANSIENT makes SQLite take its own copy,
          // because the row's texts change before the next step.
          if (row.isNull[index])
            sqlite3_bind_null(insert, c + 1);
          else if (isNumericColumn(c))
            sqlite3_bind_int64(insert, c + 1, std::stoll(row.text[index]));
          else
            sqlite3_bind_text(insert, c + 1, row.text[index].c_str(), -1, SQLITE_TRANSIENT);
        }
        check(sqlite3_step(insert), db, "insertar");
        // Reset keeps the bindings, and all 31 columns are bound again for every record anyway.
        sqlite3_reset(insert);
      }
    }
  }
  // Finalized before COMMIT so that no statement is still open when the transaction ends.
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
  return 0;
}
