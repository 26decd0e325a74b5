/* The least a result workbook can cost: the same sheets as a full export (heading row, one row
 * per record in the same order, the same formats, column widths, filter, frozen pane, print setup
 * and link cells; the summary sheet with its tables and charts, counted in the same pass; the
 * search sheet) written by libxlsxwriter straight from a plain SQLite query, with none of the
 * program's logic: no Jet dialect, no read rules, no link rules beyond the plain ones, no text
 * checks, and initiatives told apart only where their records follow each other.
 * Run: sheet_floor DATABASE FOLDER WORKBOOK */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

/* Indexes into the columns of sql_text: 29 columns, TITLE is titulo_iniciativa (5), and
   FIRST_LAW..LAST_LAW cover normatividad_modificar and the seven ley_secundaria_modificar columns
   (20 to 27). */
enum { COLUMNS = 29, TITLE = 5, FIRST_LAW = 20, LAST_LAW = 27 };
/* Further column indexes into sql_text, read by count(); FIRST_PARTY..LAST_PARTY are
   partido_1..partido_5. */
enum {
  CODIGO = 1,
  LEGISLATURA = 2,
  TEMA = 3,
  FIRST_PARTY = 9,
  LAST_PARTY = 13,
  ANIO = 16,
  STATUS = 17
};

/* The summary: the values of each table as they come, with their counts of initiatives. */
enum { LEG, EST, PARTY, TOPIC, YEAR, TABLES, MAX_VALUES = 128 };
/* One summary table: distinct values in first-seen order, each name copied with strdup, with
   counts[i] holding the number of initiatives that carry names[i] and n the slots in use. */
typedef struct {
  char* names[MAX_VALUES];
  long counts[MAX_VALUES];
  int n;
} table_t;
/* Indexed by LEG, EST, PARTY, TOPIC and YEAR; EST supplies the status names that head the columns
   of the legislature-by-status table, whose cells come from pair_counts. */
static table_t tables[TABLES];
/* Initiatives per pair of legislature index and status index, filled by end_run from the pair
   marks. */
static long pair_counts[MAX_VALUES][MAX_VALUES];
static long initiatives, records;
/* Marks collected for the current run, each encoded as table*16384+value; for example PARTY (2)
   value 5 gives 32773, and a pair mark (table TABLES, 5) for legislature 3 and status 1 gives
   81920+385=82305. */
static int run_marks[256], run_n; /* table * MAX_VALUES * MAX_VALUES + value */
/* Codigo of the run being counted; it starts empty, and snprintf cuts a longer code to 255 bytes. */
static char run_code[256];

/* Returns the slot for a value, adding it on first sight; an empty value is counted under "(sin
   dato)". */
static int value_of(table_t* t, const char* value) {
  if (!*value) value = "(sin dato)";
  for (int i = 0; i < t->n; ++i)
    if (!strcmp(t->names[i], value)) return i;
  /* With all 128 slots used, any new value is counted under the last slot's name. */
  if (t->n == MAX_VALUES) return MAX_VALUES - 1;
  t->names[t->n] = strdup(value);
  return t->n++;
}

/* Records a value once per run, so an initiative whose several records repeat the same value adds
   only one to its count. */
static void mark(int table, int value) {
  const int m = table * MAX_VALUES * MAX_VALUES + value;
  for (int i = 0; i < run_n; ++i)
    if (run_marks[i] == m) return;
  /* Past 256 distinct marks in one run, further marks of that run are not counted. */
  if (run_n < 256) run_marks[run_n++] = m;
}

/* Closes the current run as one initiative and adds one to the count of each marked value; with no
   marks (before the first row) it does nothing. */
static void end_run(void) {
  if (!run_n) return;
  ++initiatives;
  for (int i = 0; i < run_n; ++i) {
    /* Decodes a mark; for 82305, table is 82305/16384 = 5 and value is 385, giving legislature
       385/128 = 3 and status 385%128 = 1. */
    const int table = run_marks[i] / (MAX_VALUES * MAX_VALUES),
              value = run_marks[i] % (MAX_VALUES * MAX_VALUES);
    if (table == TABLES)
      ++pair_counts[value / MAX_VALUES][value % MAX_VALUES];
    else
      ++tables[table].counts[value];
  }
  run_n = 0;
}

/* Adds one record to the summary counts. Runs are closed here when the code changes and in
   summary_sheets at the end. */
static void count(sqlite3_stmt* rows) {
  const char* text[COLUMNS];
  /* NULL columns read as empty strings, so strcmp and value_of always get text. */
  for (int c = 0; c < COLUMNS; ++c) {
    text[c] = (const char*)sqlite3_column_text(rows, c);
    if (!text[c]) text[c] = "";
  }
  ++records;
  /* A new codigo starts a new initiative; only consecutive records are joined, so codes A, A, B, A
     count three initiatives. */
  if (strcmp(text[CODIGO], run_code)) {
    end_run();
    snprintf(run_code, sizeof run_code, "%s", text[CODIGO]);
  }
  const int leg = value_of(&tables[LEG], text[LEGISLATURA]),
            est = value_of(&tables[EST], text[STATUS]);
  mark(LEG, leg);
  mark(TABLES, leg * MAX_VALUES + est);
  mark(TOPIC, value_of(&tables[TOPIC], text[TEMA]));
  mark(YEAR, value_of(&tables[YEAR], text[ANIO]));
  /* Empty party cells and "No aplica" are skipped; a party repeated in two columns still counts
     once through mark(). */
  for (int c = FIRST_PARTY; c <= LAST_PARTY; ++c)
    if (*text[c] && strcmp(text[c], "No aplica")) mark(PARTY, value_of(&tables[PARTY], text[c]));
}

/* qsort passes no context, so the comparator reads the table through this pointer, which
   count_table sets before each sort. */
static table_t* sorting;
/* Orders by count, larger first; equal counts fall back to a byte-wise name order. */
static int most_first(const void* a, const void* b) {
  const int x = *(const int*)a, y = *(const int*)b;
  if (sorting->counts[x] != sorting->counts[y])
    return sorting->counts[x] > sorting->counts[y] ? -1 : 1;
  return strcmp(sorting->names[x], sorting->names[y]);
}

/* Adds a chart with one series per column 1..series of the "Resumen" sheet over rows first..last,
   categories from column 0 and each series name from name_row; the sheet name must match the one
   summary_sheets creates. */
static void chart(lxw_workbook* workbook, lxw_worksheet* sheet, uint8_t type, const char* title,
                  int first, int last, int series, int name_row, int at_row, int at_col) {
  lxw_chart* c = workbook_add_chart(workbook, type);
  chart_title_set_name(c, title);
  for (int s = 0; s < series; ++s) {
    lxw_chart_series* one = chart_add_series(c, NULL, NULL);
    chart_series_set_categories(one, "Resumen", first, 0, last, 0);
    chart_series_set_values(one, "Resumen", first, 1 + s, last, 1 + s);
    chart_series_set_name_range(one, "Resumen", name_row, 1 + s);
  }
  lxw_chart_options options = {.x_scale = 1.5, .y_scale = 1.1};
  worksheet_insert_chart_opt(sheet, at_row, at_col, c, &options);
}

/* One table of counts, most first (years in their own order), with its chart. */
/* Every sheet prints as the program's do: landscape Letter, one page wide, numbered pages. */
static void print_setup(lxw_worksheet* sheet) {
  /* Landscape, one page wide and any number tall, paper size 1 (Letter), with a centred "page N of
     M" footer. */
  worksheet_set_landscape(sheet);
  worksheet_fit_to_pages(sheet, 1, 0);
  worksheet_set_paper(sheet, 1);
  worksheet_set_footer(sheet, "&CPágina &P de &N");
}

/* Writes a table with its title at row, headings at row+1 and values from row+2, then charts it
   beside it at column 3. It returns where the next table may start, at least 19 rows on so charts
   do not overlap: 5 values give row+19, 30 give row+33. */
static int count_table(lxw_workbook* workbook, lxw_worksheet* sheet, int table, const char* title,
                       int row, uint8_t type, lxw_format* bold) {
  int order[MAX_VALUES];
  table_t* t = &tables[table];
  for (int i = 0; i < t->n; ++i) order[i] = i;
  sorting = t;
  qsort(order, (size_t)t->n, sizeof order[0], most_first);
  worksheet_write_string(sheet, row, 0, title, bold);
  worksheet_write_string(sheet, row + 1, 0, title, bold);
  worksheet_write_string(sheet, row + 1, 1, "Iniciativas", bold);
  for (int i = 0; i < t->n; ++i) {
    worksheet_write_string(sheet, row + 2 + i, 0, t->names[order[i]], NULL);
    worksheet_write_number(sheet, row + 2 + i, 1, (double)t->counts[order[i]], NULL);
  }
  if (t->n) chart(workbook, sheet, type, title, row + 2, row + 1 + t->n, 1, row + 1, row, 3);
  return row + (t->n + 3 > 19 ? t->n + 3 : 19);
}

static void summary_sheets(lxw_workbook* workbook, const char* database, const char* sql) {
  /* Closes the last run, which no following code change would otherwise close; so this must be
     called only after every row has been counted. */
  end_run();
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Resumen");
  print_setup(sheet);
  worksheet_set_column(sheet, 0, 0, 40, NULL);
  worksheet_write_string(sheet, 0, 0, "Resumen de la búsqueda", bold);
  worksheet_write_string(sheet, 2, 0, "Iniciativas", NULL);
  worksheet_write_number(sheet, 2, 1, (double)initiatives, NULL);
  worksheet_write_string(sheet, 3, 0, "Registros", NULL);
  worksheet_write_number(sheet, 3, 1, (double)records, NULL);
  const table_t *leg = &tables[LEG], *est = &tables[EST];
  worksheet_write_string(sheet, 5, 0, "Iniciativas por legislatura y estado", bold);
  worksheet_write_string(sheet, 6, 0, "Legislatura", bold);
  /* Statuses head the columns in first-seen order. */
  for (int s = 0; s < est->n; ++s) worksheet_write_string(sheet, 6, 1 + s, est->names[s], bold);
  worksheet_write_string(sheet, 6, 1 + est->n, "Total", bold);
  for (int l = 0; l < leg->n; ++l) {
    worksheet_write_string(sheet, 7 + l, 0, leg->names[l], NULL);
    for (int s = 0; s < est->n; ++s)
      worksheet_write_number(sheet, 7 + l, 1 + s, (double)pair_counts[l][s], NULL);
    /* The total is the legislature's own initiative count, which can be less than the row's sum
       when one initiative's records carry different statuses. */
    worksheet_write_number(sheet, 7 + l, 1 + est->n, (double)leg->counts[l], NULL);
  }
  /* Stacked columns, one series per status and one category per legislature, placed to the right
     of the table's Total column. */
  chart(workbook, sheet, LXW_CHART_COLUMN_STACKED, "Iniciativas por legislatura y estado", 7,
        6 + leg->n, est->n, 6, 5, est->n + 3);
  /* The next table starts at least 25 rows below row 5: 10 legislatures give row 30. */
  int row = 5 + (leg->n + 3 > 25 ? leg->n + 3 : 25);
  row = count_table(workbook, sheet, PARTY, "Iniciativas por partido o grupo parlamentario", row,
                    LXW_CHART_BAR, bold);
  row =
      count_table(workbook, sheet, TOPIC, "Iniciativas por tema general", row, LXW_CHART_BAR, bold);
  count_table(workbook, sheet, YEAR, "Iniciativas por año de presentación", row, LXW_CHART_COLUMN,
              bold);

  /* The search: about as many lines as the program writes. */
  lxw_worksheet* search = workbook_add_worksheet(workbook, "Búsqueda");
  print_setup(search);
  worksheet_set_column(search, 0, 0, 36, NULL);
  worksheet_set_column(search, 1, 1, 100, NULL);
  /* Label and value pairs written from row 2, labels bold in column 0 and values in column 1; the
     last holds the full query text. */
  const char* lines[][2] = {
      {"Criterios", ""},
      {"Legislatura", "Todas las legislaturas"},
      {"Tema general", "Todos los temas generales"},
      {"Tema específico", "Todos los temas específicos"},
      {"Instancia u órgano que la presentó", "Todas las instancias u órganos"},
      {"Partido o grupo parlamentario", "Todos los partidos"},
      {"Legislación que propone modificar", "Todas las legislaciones"},
      {"Palabra(s) clave", "(vacío)"},
      {"Nombre de quien la presentó", "(vacío)"},
      {"Fecha inicial", "(vacío)"},
      {"Fecha final", "(vacío)"},
      {"Base de datos", database},
      {"Ruta de la base de datos", database},
      {"Tamaño de la base de datos", "0 bytes"},
      {"Modificación de la base de datos", "01/01/2026 00:00:00"},
      {"Fecha y hora de la búsqueda", "01/01/2026 00:00:00"},
      {"Versión del programa", "1.0"},
      {"Línea de órdenes que escribe este libro", database},
      {"Consulta SQL", sql}};
  for (int i = 0; i < (int)(sizeof lines / sizeof lines[0]); ++i) {
    worksheet_write_string(search, 2 + i, 0, lines[i][0], bold);
    worksheet_write_string(search, 2 + i, 1, lines[i][1], NULL);
  }
  /* The fields of lxw_doc_properties are char*, hence the cast on the query text. */
  lxw_doc_properties properties = {.title = "Búsqueda de iniciativas de reforma electoral federal",
                                   .subject = "Todas las iniciativas",
                                   .comments = (char*)sql};
  workbook_set_properties(workbook, &properties);
}

/* Column widths in Excel character units, in the column order of sql_text. */
static const double widths[COLUMNS] = {
    11, 11, 13.14, 23,    35, 52,    30.86, 31, 27.14, 19.21, 19.21, 19.21, 19.21, 19.21, 17,
    17, 17, 49.57, 61.29, 70, 27.14, 25,    25, 25,    25,    25,    25,    25,    50};

/* A file URL for FOLDER/NAME, every byte outside the unreserved set percent-encoded. */
static void file_url(char* out, size_t size, const char* folder, const char* name,
                     const char* suffix) {
  static const char hex[] = "0123456789ABCDEF";
  const char* parts[3] = {folder, name, suffix};
  size_t n = (size_t)snprintf(out, size, "file://");
  for (int p = 0; p < 3; ++p) {
    /* The only slash added goes between folder and name; the suffix follows the name directly. */
    if (p == 1 && n + 1 < size) out[n++] = '/';
    /* Copying stops once fewer than five bytes remain, enough for one escape and the terminator,
       so a long path is cut short rather than overrunning out. */
    for (const unsigned char* c = (const unsigned char*)parts[p]; *c && n + 4 < size; ++c) {
      if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
          strchr("-._~/", *c)) {
        out[n++] = (char)*c;
      } else {
        out[n++] = '%';
        out[n++] = hex[*c >> 4];
        out[n++] = hex[*c & 15];
      }
    }
  }
  out[n] = '\0';
}

/* Law cells that are empty or read "No aplica", "Ley Secundaria" or "Decreto" get no link. */
static int names_a_law(const char* value) {
  return *value && strcmp(value, "No aplica") && strcmp(value, "Ley Secundaria") &&
         strcmp(value, "Decreto");
}

/* Appends `text` to `out` as string literals of at most 255 bytes, quotes doubled. */
static size_t put_literals(char* out, size_t at, size_t size, const char* text) {
  /* Excel string literals in a formula hold at most 255 characters, so longer text is split into
     literals joined with &: 600 bytes give 255, 255 and 90. Bytes are counted, and a doubled quote
     counts once. */
  size_t in_literal = 0;
  if (at + 1 < size) out[at++] = '"';
  /* Stops early when fewer than nine bytes remain, leaving room for a join, a doubled quote and
     the closing characters. */
  for (; *text && at + 8 < size; ++text) {
    if (in_literal == 255) {
      memcpy(out + at, "\"&\"", 3);
      at += 3;
      in_literal = 0;
    }
    if (*text == '"') out[at++] = '"';
    out[at++] = *text;
    ++in_literal;
  }
  if (at + 1 < size) out[at++] = '"';
  return at;
}

/* Produces HYPERLINK("url","text") with no leading equals sign, each argument split by
   put_literals. */
static void hyperlink_formula(char* out, size_t size, const char* url, const char* text) {
  size_t at = (size_t)snprintf(out, size, "HYPERLINK(");
  at = put_literals(out, at, size, url);
  out[at++] = ',';
  at = put_literals(out, at, size, text);
  out[at++] = ')';
  out[at] = '\0';
}

/* Its column order must match the index enums and widths; runs of one codigo are detected only
   among the consecutive rows this ORDER BY yields. */
static const char sql_text[] =
    "SELECT folio, codigo, legislatura, tema_general, tema_especifico, titulo_iniciativa,"
    " presentada_por, nombre_presento, legislatura_estatal, partido_1, partido_2,"
    " partido_3, partido_4, partido_5, dia_presento, mes_presento, anio_presento, status,"
    " comision_asignada, contenido_tematico, normatividad_modificar,"
    " ley_secundaria_modificar1, ley_secundaria_modificar2, ley_secundaria_modificar3,"
    " ley_secundaria_modificar4, ley_secundaria_modificar5, ley_secundaria_modificar6,"
    " ley_secundaria_modificar7, observaciones"
    " FROM iniciativas ORDER BY folio, tema_general, tema_especifico";

int main(int argc, char** argv) {
  /* Exactly three arguments: database, link folder and output workbook. */
  if (argc != 4) {
    fprintf(stderr, "Uso: %s BASE CARPETA LIBRO\n", argv[0]);
    return 2;
  }
  sqlite3* db;
  sqlite3_stmt* rows;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK ||
      sqlite3_prepare_v2(db, sql_text, -1, &rows, NULL) != SQLITE_OK) {
    fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return 1;
  }
  /* In constant-memory mode libxlsxwriter writes the rows of a worksheet in the order they are
     written, so the heading row comes before all data and no row is revisited. */
  lxw_workbook_options options = {.constant_memory = LXW_TRUE};
  lxw_workbook* workbook = workbook_new_opt(argv[3], &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Iniciativas");
  print_setup(sheet);
  /* The heading row repeats at the top of each printed page. */
  worksheet_repeat_rows(sheet, 0, 0);
  /* Default format for the heading row; its cells use the grey, bordered heading format below. */
  lxw_format* heading_row = workbook_add_format(workbook);
  format_set_align(heading_row, LXW_ALIGN_CENTER);
  format_set_align(heading_row, LXW_ALIGN_VERTICAL_CENTER);
  format_set_text_wrap(heading_row);
  lxw_format* heading = workbook_add_format(workbook);
  format_set_align(heading, LXW_ALIGN_CENTER);
  format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
  format_set_text_wrap(heading);
  format_set_border(heading, LXW_BORDER_THIN);
  format_set_pattern(heading, LXW_PATTERN_SOLID);
  format_set_bg_color(heading, 0xC0C0C0);
  lxw_format* data_row = workbook_add_format(workbook);
  format_set_border(data_row, LXW_BORDER_THIN);
  format_set_align(data_row, LXW_ALIGN_LEFT);
  format_set_align(data_row, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(data_row);
  /* Text format "@" as column 0's default, so folios are not read as numbers. */
  lxw_format* text_column = workbook_add_format(workbook);
  format_set_num_format(text_column, "@");
  lxw_format* folio = workbook_add_format(workbook);
  format_set_border(folio, LXW_BORDER_THIN);
  format_set_align(folio, LXW_ALIGN_LEFT);
  format_set_align(folio, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(folio);
  format_set_num_format(folio, "@");
  lxw_format* link = workbook_add_format(workbook);
  format_set_border(link, LXW_BORDER_THIN);
  format_set_align(link, LXW_ALIGN_LEFT);
  format_set_align(link, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(link);
  format_set_underline(link, LXW_UNDERLINE_SINGLE);
  format_set_font_color(link, LXW_COLOR_BLUE);

  for (int c = 0; c < COLUMNS; ++c) {
    worksheet_set_column(sheet, (lxw_col_t)c, (lxw_col_t)c, widths[c], c == 0 ? text_column : NULL);
  }
  /* Heading row 35.25 points tall. */
  worksheet_set_row(sheet, 0, 35.25, heading_row);
  for (int c = 0; c < COLUMNS; ++c)
    worksheet_write_string(sheet, 0, (lxw_col_t)c, sqlite3_column_name(rows, c), heading);

  /* Static buffers, large enough for a link and for the formula made from it and the cell text. */
  static char url[8192], formula[16384];
  /* After the loop this holds the last data row (0 with no records), which bounds the autofilter. */
  lxw_row_t row = 0;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    ++row;
    /* Counts before writing, so the summary is built in the same pass over the rows. */
    count(rows);
    /* Each data row is 180 points tall, with bordered, top-aligned, wrapped cells by default. */
    worksheet_set_row(sheet, row, 180, data_row);
    for (int c = 0; c < COLUMNS; ++c) {
      const char* value = (const char*)sqlite3_column_text(rows, c);
      if (!value) value = "";
      const int is_link = (c == TITLE || (c >= FIRST_LAW && c <= LAST_LAW && names_a_law(value)));
      if (is_link) {
        /* The title links to the record's codigo with ".doc"; a law cell links to its own value
           with ".pdf". */
        if (c == TITLE)
          file_url(url, sizeof url, argv[2], (const char*)sqlite3_column_text(rows, 1), ".doc");
        else
          file_url(url, sizeof url, argv[2], value, ".pdf");
        /* The program writes its links as HYPERLINK formulas with the text as cached result,
           string literals of at most 255 characters joined with &; the floor does the same. */
        hyperlink_formula(formula, sizeof formula, url, value);
        /* The cell text is the formula's cached result; if the formula cannot be written, the
           value is written as a plain cell instead. */
        if (worksheet_write_formula_str(sheet, row, (lxw_col_t)c, formula, link, value) ==
            LXW_NO_ERROR)
          continue;
      }
      if (c == 0) {
        worksheet_write_string(sheet, row, 0, value, folio);
      } else if (*value) {
        char* end;
        const double number = strtod(value, &end);
        /* A value becomes a number only when strtod consumes all of it and its SQLite type is not
           TEXT, so text such as "2006" stored as TEXT stays a string. */
        if (*end == '\0' && sqlite3_column_type(rows, c) != SQLITE_TEXT)
          worksheet_write_number(sheet, row, (lxw_col_t)c, number, NULL);
        else
          worksheet_write_string(sheet, row, (lxw_col_t)c, value, NULL);
      }
    }
  }
  /* Filter over the heading and every data row, all 29 columns; the pane freezes the heading and
     the selection starts at the first data cell. */
  worksheet_autofilter(sheet, 0, 0, row, COLUMNS - 1);
  worksheet_freeze_panes(sheet, 1, 0);
  worksheet_set_selection(sheet, 1, 0, 1, 0);
  /* The summary needs every row counted, so it comes after the loop. */
  summary_sheets(workbook, argv[1], sql_text);
  sqlite3_finalize(rows);
  sqlite3_close(db);
  /* Closing the workbook writes the file; any failure there makes the exit status 1. */
  return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
