"""The broad search on the sample database, against counts computed here with a folding, a
tokenizer and a stemmer of this test's own; and the exact search as it always was."""
import itertools
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import unicodedata
import unittest

import functools
import json

import snowballstemmer

BIN = os.environ.get("PROPUESTARIO_BIN", os.path.join(os.path.dirname(__file__), "../../build/bin"))
CLI = os.path.join(BIN, "propuestario-cli")
SAMPLE = os.path.join(BIN, "Propuestario.mdb")
KEYWORD_COLUMNS = ["contenido_tematico", "tema_general", "tema_especifico", "titulo_iniciativa"]
# Everything else written about an initiative, which a broad keyword finds too.
OTHER_COLUMNS = ["normatividad_modificar"] + ["ley_secundaria_modificar%d" % k for k in range(1, 8)] + [
    "status", "observaciones", "presentada_por", "nombre_presento", "legislatura_estatal"] + [
    "partido_%d" % k for k in range(1, 6)] + ["comision_asignada"]
STEMMER = snowballstemmer.stemmer("spanish")


def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120)


def stems(text):
    """Case and accents removed (ñ to n), words of letters and digits, each stemmed."""
    folded = "".join(c for c in unicodedata.normalize("NFD", text.lower()) if unicodedata.category(c) != "Mn")
    return [stem(word) for word in re.findall(r"[^\W_]+", folded)]


@functools.lru_cache(maxsize=None)
def stem(word):
    """The stemmer knows -ación and -ución only accented; their plurals have no accent."""
    if re.search(r"[au]cion$", word):
        word = word[:-2] + "ón"
    return STEMMER.stemWord(word)


def read_synonyms():
    groups = []
    with open(os.path.join(BIN, "sinonimos.conf"), encoding="utf-8") as lines:
        for line in lines:
            line = line.strip()
            if line and not line.startswith("#"):
                groups.append([member.strip() for member in line.split("=") if member.strip()])
    return {tuple(stems(member)): group for group in groups for member in group}


SYNONYMS = read_synonyms()

# Words that say nothing in a question: function words, and words that describe every initiative.
STOPWORDS = set("""a al algo algunas algunos ante antes aquel aquella aquellas aquellos como con contra cual cuales
cuando cuya cuyo de del desde donde durante e el ella ellas ellos en entre esa esas ese eso esos esta estas este esto
estos hacia hasta la las le les lo los mas más mediante muy ni no nos o otra otras otro otros para pero por porque que
qué quien quienes se segun según si sí sin sobre su sus también tambien toda todas todo todos tras u un una unas uno
unos y ya iniciativa iniciativas reforma reformas reformar reforman propuesta propuestas propone proponen proponer
adiciona adicionan adicionar diversas disposiciones""".split())
STOP_STEMS = {s for word in STOPWORDS for s in stems(word)}


def read_query(typed):
    """Terms as (alternatives, prefix, excluded); each alternative a list of stems."""
    raw = []
    for match in re.finditer(r'(-?)(?:"([^"]*)"|([^\s"]+))(\*?)', typed):
        excluded, phrase, word, star = match.groups()
        text = phrase if phrase is not None else word
        prefix = bool(star) or (phrase is None and text.endswith("*"))
        raw.append((text.rstrip("*") if phrase is None else text, prefix, bool(excluded), phrase is not None))
    terms, k = [], 0
    while k < len(raw):
        text, prefix, excluded, phrase = raw[k]
        if not stems(text):
            k += 1
            continue
        group, run = None, 1
        if not prefix:
            plain = lambda i: not raw[i][1] and not raw[i][2] and not raw[i][3]
            longest = 1
            while plain(k) and k + longest < len(raw) and plain(k + longest) and longest < 8:
                longest += 1
            for length in range(longest, 0, -1):
                joined = tuple(s for t in raw[k:k + length] for s in stems(t[0]))
                if joined in SYNONYMS:
                    group, run = SYNONYMS[joined], length
                    break
        says_nothing = not group and not prefix and not excluded and not phrase and len(stems(text)) == 1 \
            and stems(text)[0] in STOP_STEMS
        terms.append(([member_alternative(m) for m in group] if group else [stems(text)], prefix, excluded,
                      says_nothing))
        k += run
    if any(not t[2] and not t[3] for t in terms):
        terms = [t for t in terms if not t[3]]
    return [t[:3] for t in terms]


def member_alternative(member):
    """A synonym group's member: its words other than stopwords, close together in any order (at
    most N words between the first and the last), or the member as a phrase when fewer than two."""
    content, function = [], 0
    for word in member.split():
        word_stems = stems(word)
        if len(word_stems) == 1 and word_stems[0] in STOP_STEMS:
            function += 1
        elif word_stems:
            content.append(word_stems)
    if len(content) < 2:
        return stems(member)
    return ("near", content, function + len(content) + 1)


def near_in(alternative, words):
    _, phrases, most = alternative
    starts = [[at for at in range(len(words) - len(p) + 1) if words[at:at + len(p)] == p] for p in phrases]
    if not all(starts):
        return False
    for chosen in itertools.product(*starts):
        first = min(range(len(chosen)), key=lambda k: chosen[k])
        last = max(range(len(chosen)), key=lambda k: chosen[k])
        if chosen[last] - (chosen[first] + len(phrases[first]) - 1) - 1 <= most:
            return True
    return False


def phrase_in(phrase, prefix, words):
    if isinstance(phrase, tuple):
        return near_in(phrase, words)
    for at in range(len(words) - len(phrase) + 1):
        if all(words[at + i] == phrase[i] or (prefix and i == len(phrase) - 1 and words[at + i].startswith(phrase[i]))
               for i in range(len(phrase))):
            return True
    return False


def exact_match(typed, columns):
    return any(typed.lower() in text.lower() for text in columns)


def term_matches(terms, columns_words):
    """Every wanted term and no excluded one in these columns' words (some term needed)."""
    if not terms:
        return False
    found = lambda term: any(phrase_in(alt, term[1], w) for alt in term[0] for w in columns_words)
    wanted = [t for t in terms if not t[2]]
    excluded = [t for t in terms if t[2]]
    return all(found(t) for t in wanted) and not any(found(t) for t in excluded)


def broad_count(typed, terms, codes, rows, words):
    """Records whose initiative (the records sharing a code) holds every wanted term among its
    records, in any of their fields, and no excluded one in any; for a text without words, the
    records that hold it exactly in a keyword column."""
    by_code = {}
    for code, row_words in zip(codes, words):
        by_code.setdefault(code, []).extend(row_words[:4] + row_words[-1:])
    matched = {code: term_matches(terms, columns_words) for code, columns_words in by_code.items()}
    if not terms:
        return sum(exact_match(typed, row[:4]) for row in rows)
    return sum(matched[code] for code in codes)


KEYWORDS = [
    "constitucion", "reeleccion", "candidatura independiente", "voto extranjero", "cuota de genero",
    "delito electoral", "fiscalizacion", "precampana", "Constitución", "reelecciones",
    "candidatos independientes", "partidos politicos", "representacion proporcional", "plurinominales",
    "extranjero voto", '"voto de los mexicanos"', '"mexicanos de los voto"', "voto -extranjero",
    '-"partidos politicos"', "reelec*", "fiscaliz*", "COFIPE", "IFE", "TEPJF", "lecci", "MEDIOS DE COMUNICACION",
    "coaliciones", "segunda vuelta", "consejeros electorales", "tiempos en radio y television", "AND",
    "NEAR", '"voto', "-", "*", "financiamiento publico -privado",
]
NAMES = ["munoz", "Nunez", "Jimenez", "Pena", "Castaneda", "Muñoz", "garcia lopez", "lopez garcia", "Rodr*"]


@unittest.skipUnless(os.path.exists(SAMPLE), "falta la base de ejemplo")
class BroadSearchOnTheSample(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        db = sqlite3.connect(SAMPLE)
        cls.rows = db.execute("SELECT %s, nombre_presento FROM iniciativas" % ", ".join(KEYWORD_COLUMNS)).fetchall()
        cls.codes = [row[0] for row in db.execute("SELECT trim(ifnull(codigo, '')) FROM iniciativas")]
        cls.others = [" · ".join("" if value is None else str(value) for value in row)
                      for row in db.execute("SELECT %s FROM iniciativas" % ", ".join(OTHER_COLUMNS))]
        db.close()
        cls.rows = [[value if isinstance(value, str) else ("" if value is None else str(value)) for value in row]
                    for row in cls.rows]
        cls.words = [[stems(text) for text in row] + [stems(other)] for row, other in zip(cls.rows, cls.others)]

    def count(self, *args):
        result = cli("contar", "--registros", "--base", SAMPLE, *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return int(result.stdout)

    def test_keywords_count_what_the_folded_stemmed_words_find(self):
        report = []
        for typed in KEYWORDS:
            terms = read_query(typed)
            expected = broad_count(typed, terms, self.codes, self.rows, self.words)
            exact = sum(any(typed.lower() in text.lower() for text in row[:4]) for row in self.rows)
            with self.subTest(palabra=typed):
                self.assertEqual(self.count("--amplia", "--palabra=" + typed), expected)
                self.assertEqual(self.count("--palabra=" + typed), exact)
            report.append("%-40s exacta %5d  amplia %5d" % (typed, exact, expected))
        print("\n" + "\n".join(report))

    def test_names_count_what_the_folded_stemmed_words_find(self):
        for typed in NAMES:
            terms = read_query(typed)
            expected = sum(exact_match(typed, row[4:]) or term_matches(terms, words[4:5])
                           for row, words in zip(self.rows, self.words))
            exact = sum(typed.lower() in row[4].lower() for row in self.rows)
            with self.subTest(nombre=typed):
                self.assertEqual(self.count("--amplia", "--nombre=" + typed), expected)
                self.assertEqual(self.count("--nombre=" + typed), exact)

    def test_a_users_own_synonyms_add_to_the_programs(self):
        with tempfile.TemporaryDirectory() as config:
            os.makedirs(os.path.join(config, "propuestario"))
            with open(os.path.join(config, "propuestario", "sinonimos.conf"), "w", encoding="utf-8") as own:
                own.write("# mis sinónimos\nzacatecazo = reelección\n")
            env = dict(os.environ, XDG_CONFIG_HOME=config)
            result = subprocess.run([CLI, "contar", "--registros", "--base", SAMPLE, "--amplia", "--palabra", "zacatecazo"],
                                    capture_output=True, text=True, env=env)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(int(result.stdout), self.count("--amplia", "--palabra=reelección"))
            self.assertGreater(int(result.stdout), 0)

    def test_searches_typed_without_accents_find_what_was_meant(self):
        for typed, least in [("constitucion", 762), ("reeleccion", 169), ("precampana", 55), ("fiscalizacion", 297)]:
            with self.subTest(palabra=typed):
                self.assertEqual(self.count("--palabra=" + typed), 0)
                self.assertGreaterEqual(self.count("--amplia", "--palabra=" + typed), least)

    def test_broad_with_other_criteria_is_a_superset_of_exact(self):
        for args in [["--legislatura=LX"], ["--tema-general=Partidos políticos"], ["--desde=1/01/2005"]]:
            for typed in ["coaliciones", "Constitución", "voto"]:
                with self.subTest(args=args, palabra=typed):
                    exact = self.count("--palabra=" + typed, *args)
                    self.assertGreaterEqual(self.count("--amplia", "--palabra=" + typed, *args), exact)

    def test_hostile_texts_give_a_count(self):
        for typed in ['"', "'", "%", "_", "o'higgins", "NEAR(a b)", "a:b", "^x", "{a b}:c", "(", ")", "-*",
                      "OR NOT", "constitución " * 800, "\udcff\udcfe"]:
            for field in ["--palabra=", "--nombre="]:
                with self.subTest(texto=typed[:20], campo=field):
                    result = subprocess.run([CLI, "contar", "--registros", "--base", SAMPLE, "--amplia", field + typed],
                                            capture_output=True, timeout=120,
                                            env=dict(os.environ))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertRegex(result.stdout.decode(), r"^\d+\n$")

    def test_an_excluded_word_is_taken_as_the_value_of_its_option(self):
        for option in ["--palabra", "--nombre"]:
            with self.subTest(opcion=option):
                joined = self.count("--amplia", option + "=-reelección")
                self.assertEqual(self.count("--amplia", option, "-reelección"), joined)
        self.assertLess(self.count("--amplia", "--palabra", "-reelección"), 2278)
        self.assertEqual(cli("contar", "--base", SAMPLE, "--palabra", "--amplia").returncode, 2)

    def test_relevance_puts_the_exact_spelling_first(self):
        """Initiatives with a record that holds the text as typed come first, each initiative's
        records together."""
        result = cli("buscar", "--base", SAMPLE, "--amplia", "--palabra=partidos políticos", "--salida", "-",
                     "--formato", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        records = json.loads(result.stdout)
        codes, spelled = [], {}
        for record in records:
            code = record["codigo"].strip()
            if not codes or codes[-1] != code:
                self.assertNotIn(code, codes, "los registros de una iniciativa van juntos")
                codes.append(code)
            text = " ".join(str(record[column]) for column in KEYWORD_COLUMNS).lower()
            spelled[code] = spelled.get(code, False) or "partidos políticos" in text
        order = [spelled[code] for code in codes]
        self.assertIn(True, order)
        self.assertIn(False, order)
        self.assertEqual(order, sorted(order, reverse=True))


class ExactSearchAsAlways(unittest.TestCase):
    def test_sql_without_amplia_is_the_usual_text(self):
        x = "voto 'de' %"
        xq = x.replace("'", "''")
        expected = ("SELECT * FROM iniciativas WHERE (contenido_tematico like '%" + xq + "%' OR tema_general like '%"
                    + xq + "%' OR tema_especifico like '%" + xq + "%' OR titulo_iniciativa like '%" + xq
                    + "%')  AND (nombre_presento like '%Peña%')  ORDER BY folio, tema_general, tema_especifico\n")
        self.assertEqual(cli("sql", "--palabra=" + x, "--nombre=Peña").stdout, expected)

    def test_amplia_without_keyword_or_name_is_the_usual_text(self):
        self.assertEqual(cli("sql", "--amplia", "--legislatura=LX").stdout,
                         cli("sql", "--legislatura=LX").stdout)


@unittest.skipUnless(os.path.exists(SAMPLE), "falta la base de ejemplo")
class WithoutACacheForTheIndex(unittest.TestCase):
    def test_a_first_broad_search_finds_the_same_and_leaves_no_file(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        base = os.path.join(folder, "base.sqlite")
        shutil.copy(SAMPLE, base)  # no index kept for it anywhere yet
        not_a_folder = os.path.join(folder, "archivo")
        open(not_a_folder, "w").close()
        temporary = os.path.join(folder, "tmp")
        os.mkdir(temporary)
        searches = [("buscar", "--salida", "-", "--amplia", "--palabra=reeleccion"),  # in the order of relevance
                    ("contar", "--amplia", "--palabra=reelec* -diputados", "--nombre=munoz")]
        found = {}
        for cache in (os.path.join(folder, "cache"), not_a_folder):
            env = dict(os.environ, XDG_CACHE_HOME=cache, TMPDIR=temporary)
            for args in searches:
                result = subprocess.run([CLI, *args, "--base", base], capture_output=True, text=True, timeout=120,
                                        env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                found.setdefault(args, []).append(result.stdout)
            self.assertEqual(os.listdir(temporary), [], cache)
        self.assertIn("amplia-", " ".join(os.listdir(os.path.join(folder, "cache", "propuestario"))))
        for args, (kept, private) in found.items():
            self.assertEqual(private, kept, args)


if __name__ == "__main__":
    unittest.main()
