// Comma-separated text as rows of fields: the quoting rules of RFC 4180 and of the common
// spreadsheets, as a pure function of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Fields beyond this many in one row are dropped; no format we read has half as many.
constexpr std::size_t MaxCsvFields = 64;

struct CsvDialect {
    char Separator = ',';
    // A field that starts with a quote runs to the closing quote, over separators and line
    // ends; a doubled quote inside stands for one. Off for gqrx, which splits lines plainly:
    // a stray quote there must not swallow the lines after it.
    bool Quoting = true;
};

struct CsvRow {
    std::size_t Line = 0; // the line the row starts on, counted from 1
    std::vector<std::string> Fields;
};

// The rows of text. A UTF-8 byte-order mark at the start is dropped; lines end with LF, CR LF
// or CR; empty lines give no row; a quote that is never closed runs to the end of the text.
// A quote inside an unquoted field is an ordinary character.
std::vector<CsvRow> ReadCsv(std::string_view text, CsvDialect dialect = {});
