#include "CsvReader.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

class RowBuilder {
public:
    void Put(char c) {
        if (Fields.size() < MaxCsvFields) Field += c;
    }
    void EndField() {
        if (Fields.size() < MaxCsvFields) Fields.push_back(std::move(Field));
        Field.clear();
    }
    // Ends the row; an empty line (no field, no character) makes none.
    void EndRow(std::vector<CsvRow>& rows, std::size_t line, bool any) {
        if (any) {
            EndField();
            rows.push_back({line, std::move(Fields)});
        }
        Fields.clear();
        Field.clear();
    }

private:
    std::vector<std::string> Fields;
    std::string Field;
};

} // namespace

std::vector<CsvRow> ReadCsv(std::string_view text, CsvDialect dialect) {
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    std::vector<CsvRow> rows;
    RowBuilder row;
    std::size_t line = 1;
    std::size_t rowLine = 1;
    bool any = false;       // the row has a character or a separator
    bool fieldStart = true; // nothing of the current field read yet
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\n' || c == '\r';
        const std::size_t endLength =
            c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    row.Put('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
                continue;
            }
            if (lineEnd) {
                for (std::size_t k = 0; k < endLength; ++k)
                    row.Put(text[i + k]);
                i += endLength - 1;
                ++line;
                continue;
            }
            row.Put(c);
            continue;
        }
        if (lineEnd) {
            row.EndRow(rows, rowLine, any);
            i += endLength - 1;
            rowLine = ++line;
            any = false;
            fieldStart = true;
            continue;
        }
        any = true;
        if (c == dialect.Separator) {
            row.EndField();
            fieldStart = true;
            continue;
        }
        if (c == '"' && fieldStart && dialect.Quoting) {
            inQuotes = true;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        row.Put(c);
    }
    row.EndRow(rows, rowLine, any);
    return rows;
}
