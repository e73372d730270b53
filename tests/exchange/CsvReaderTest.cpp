// The CSV reader on the quoting rules and line ends that spreadsheets and other programs write.
#include "CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

struct ReaderCase {
    const char* What;
    std::string Text;
    CsvDialect Dialect;
    std::vector<std::pair<std::size_t, Fields>> Rows; // line, fields
};

TEST(CsvReader, QuotingSeparatorsAndLineEnds) {
    const CsvDialect semicolons{';', false};
    const ReaderCase cases[] = {
        {"plain fields", "a,b,c\n1,2,3\n", {}, {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
        {"no line end at the end", "a,b", {}, {{1, {"a", "b"}}}},
        {"empty fields", ",,\n", {}, {{1, {"", "", ""}}}},
        {"quoted separator", "\"a,b\",c\n", {}, {{1, {"a,b", "c"}}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x\n", {}, {{1, {"say \"hi\"", "x"}}}},
        {"line end inside quotes",
         "\"two\nlines\",x\ny\n",
         {},
         {{1, {"two\nlines", "x"}}, {3, {"y"}}}},
        {"CR LF inside quotes kept", "\"a\r\nb\"\r\nc\r\n", {}, {{1, {"a\r\nb"}}, {3, {"c"}}}},
        {"CR LF", "a,b\r\nc,d\r\n", {}, {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"CR alone", "a\rb\r", {}, {{1, {"a"}}, {2, {"b"}}}},
        {"empty lines give no row", "\n\na\n\r\n\nb\n", {}, {{3, {"a"}}, {6, {"b"}}}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "Frequency,Name\n",
         {},
         {{1, {"Frequency", "Name"}}}},
        {"quote inside a field is a character", "ab\"c,d\n", {}, {{1, {"ab\"c", "d"}}}},
        {"text after a closing quote", "\"ab\"c,d\n", {}, {{1, {"abc", "d"}}}},
        {"quoted empty field", "\"\"\n", {}, {{1, {""}}}},
        {"unclosed quote runs to the end", "\"abc\nd,e\n", {}, {{1, {"abc\nd,e\n"}}}},
        {"blank line is a row", "  \n", {}, {{1, {"  "}}}},
        {"semicolons without quoting",
         "1; \"x; y\n2;z\n",
         semicolons,
         {{1, {"1", " \"x", " y"}}, {2, {"2", "z"}}}},
        {"comma is text with semicolons", "a,b;c\n", semicolons, {{1, {"a,b", "c"}}}},
        {"empty text", "", {}, {}},
    };
    for (const ReaderCase& c : cases) {
        const std::vector<CsvRow> rows = ReadCsv(c.Text, c.Dialect);
        ASSERT_EQ(rows.size(), c.Rows.size()) << c.What;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Line, c.Rows[i].first) << c.What << " row " << i;
            EXPECT_EQ(rows[i].Fields, c.Rows[i].second) << c.What << " row " << i;
        }
    }
}

TEST(CsvReader, FieldsBeyondTheLimitAreDropped) {
    std::string line;
    for (std::size_t i = 0; i < MaxCsvFields + 10; ++i)
        line += std::to_string(i) + ",";
    const std::vector<CsvRow> rows = ReadCsv(line + "\nnext\n");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].Fields.size(), MaxCsvFields);
    EXPECT_EQ(rows[0].Fields.back(), std::to_string(MaxCsvFields - 1));
    EXPECT_EQ(rows[1].Fields, Fields{"next"});
}

} // namespace
