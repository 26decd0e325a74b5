/* The least a result workbook can cost: the same sheet as a full export (heading row, one row
 * per record in the same order, the same formats, column widths, filter, frozen pane and link
 * cells) written by libxlsxwriter straight from a plain SQLite query, with none of the program's
 * logic: no Jet dialect, no read rules, no link rules beyond the plain ones, no text checks.
 * Run: sheet_floor DATABASE FOLDER WORKBOOK */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

enum { COLUMNS = 29, TITLE = 5, FIRST_LAW = 20, LAST_LAW = 27 };

static const double widths[COLUMNS] = {11,    11,    13.14, 23,    35, 52, 30.86, 31,    27.14, 19.21,
                                       19.21, 19.21, 19.21, 19.21, 17, 17, 17,    49.57, 61.29, 70,
                                       27.14, 25,    25,    25,    25, 25, 25,    25,    50};

/* A file URL for FOLDER/NAME, every byte outside the unreserved set percent-encoded. */
static void file_url(char *out, size_t size, const char *folder, const char *name, const char *suffix) {
  static const char hex[] = "0123456789ABCDEF";
  const char *parts[3] = {folder, name, suffix};
  size_t n = (size_t)snprintf(out, size, "file://");
  for (int p = 0; p < 3; ++p) {
    if (p == 1 && n + 1 < size) out[n++] = '/';
    for (const unsigned char *c = (const unsigned char *)parts[p]; *c && n + 4 < size; ++c) {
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

static int names_a_law(const char *value) {
  return *value && strcmp(value, "No aplica") && strcmp(value, "Ley Secundaria") && strcmp(value, "Decreto");
}

/* Appends `text` to `out` as string literals of at most 255 bytes, quotes doubled. */
static size_t put_literals(char *out, size_t at, size_t size, const char *text) {
  size_t in_literal = 0;
  if (at + 1 < size) out[at++] = '"';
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

static void hyperlink_formula(char *out, size_t size, const char *url, const char *text) {
  size_t at = (size_t)snprintf(out, size, "HYPERLINK(");
  at = put_literals(out, at, size, url);
  out[at++] = ',';
  at = put_literals(out, at, size, text);
  out[at++] = ')';
  out[at] = '\0';
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "Uso: %s BASE CARPETA LIBRO\n", argv[0]);
    return 2;
  }
  sqlite3 *db;
  sqlite3_stmt *rows;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "SELECT folio, codigo, legislatura, tema_general, tema_especifico, titulo_iniciativa,"
                         " presentada_por, nombre_presento, legislatura_estatal, partido_1, partido_2,"
                         " partido_3, partido_4, partido_5, dia_presento, mes_presento, anio_presento, status,"
                         " comision_asignada, contenido_tematico, normatividad_modificar,"
                         " ley_secundaria_modificar1, ley_secundaria_modificar2, ley_secundaria_modificar3,"
                         " ley_secundaria_modificar4, ley_secundaria_modificar5, ley_secundaria_modificar6,"
                         " ley_secundaria_modificar7, observaciones"
                         " FROM iniciativas ORDER BY folio, tema_general, tema_especifico",
                         -1, &rows, NULL) != SQLITE_OK) {
    fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return 1;
  }
  lxw_workbook_options options = {.constant_memory = LXW_TRUE};
  lxw_workbook *workbook = workbook_new_opt(argv[3], &options);
  lxw_worksheet *sheet = workbook_add_worksheet(workbook, NULL);
  lxw_format *heading_row = workbook_add_format(workbook);
  format_set_align(heading_row, LXW_ALIGN_CENTER);
  format_set_align(heading_row, LXW_ALIGN_VERTICAL_CENTER);
  format_set_text_wrap(heading_row);
  lxw_format *heading = workbook_add_format(workbook);
  format_set_align(heading, LXW_ALIGN_CENTER);
  format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
  format_set_text_wrap(heading);
  format_set_border(heading, LXW_BORDER_THIN);
  format_set_pattern(heading, LXW_PATTERN_SOLID);
  format_set_bg_color(heading, 0xC0C0C0);
  lxw_format *data_row = workbook_add_format(workbook);
  format_set_border(data_row, LXW_BORDER_THIN);
  format_set_align(data_row, LXW_ALIGN_LEFT);
  format_set_align(data_row, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(data_row);
  lxw_format *text_column = workbook_add_format(workbook);
  format_set_num_format(text_column, "@");
  lxw_format *folio = workbook_add_format(workbook);
  format_set_border(folio, LXW_BORDER_THIN);
  format_set_align(folio, LXW_ALIGN_LEFT);
  format_set_align(folio, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(folio);
  format_set_num_format(folio, "@");
  lxw_format *link = workbook_add_format(workbook);
  format_set_border(link, LXW_BORDER_THIN);
  format_set_align(link, LXW_ALIGN_LEFT);
  format_set_align(link, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(link);
  format_set_underline(link, LXW_UNDERLINE_SINGLE);
  format_set_font_color(link, LXW_COLOR_BLUE);

  for (int c = 0; c < COLUMNS; ++c) {
    worksheet_set_column(sheet, (lxw_col_t)c, (lxw_col_t)c, widths[c], c == 0 ? text_column : NULL);
  }
  worksheet_set_row(sheet, 0, 35.25, heading_row);
  for (int c = 0; c < COLUMNS; ++c) worksheet_write_string(sheet, 0, (lxw_col_t)c, sqlite3_column_name(rows, c), heading);

  static char url[8192], formula[16384];
  lxw_row_t row = 0;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    ++row;
    worksheet_set_row(sheet, row, 180, data_row);
    for (int c = 0; c < COLUMNS; ++c) {
      const char *value = (const char *)sqlite3_column_text(rows, c);
      if (!value) value = "";
      const int is_link = (c == TITLE || (c >= FIRST_LAW && c <= LAST_LAW && names_a_law(value)));
      if (is_link) {
        if (c == TITLE)
          file_url(url, sizeof url, argv[2], (const char *)sqlite3_column_text(rows, 1), ".doc");
        else
          file_url(url, sizeof url, argv[2], value, ".pdf");
        /* The program writes its links as HYPERLINK formulas with the text as cached result,
           string literals of at most 255 characters joined with &; the floor does the same. */
        hyperlink_formula(formula, sizeof formula, url, value);
        if (worksheet_write_formula_str(sheet, row, (lxw_col_t)c, formula, link, value) == LXW_NO_ERROR)
          continue;
      }
      if (c == 0) {
        worksheet_write_string(sheet, row, 0, value, folio);
      } else if (*value) {
        char *end;
        const double number = strtod(value, &end);
        if (*end == '\0' && sqlite3_column_type(rows, c) != SQLITE_TEXT)
          worksheet_write_number(sheet, row, (lxw_col_t)c, number, NULL);
        else
          worksheet_write_string(sheet, row, (lxw_col_t)c, value, NULL);
      }
    }
  }
  worksheet_autofilter(sheet, 0, 0, row, COLUMNS - 1);
  worksheet_freeze_panes(sheet, 1, 0);
  worksheet_set_selection(sheet, 1, 0, 1, 0);
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
