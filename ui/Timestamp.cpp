#include "Timestamp.h"

#include <cstdio>

namespace {

constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string BuildDate(const char* compilerDate) {
    std::string date(compilerDate);
    size_t doubled = date.find("  ");
    if (doubled != std::string::npos) date.erase(doubled, 1);
    return date;
}

std::string FormatTimestamp(const struct tm& t) {
    char text[48];
    std::snprintf(text, sizeof text, " on %s %d %04d at %02d:%02d", MonthNames[t.tm_mon % 12],
                  t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return text;
}

std::string& AppendTimestamp(std::string& text) {
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return text += FormatTimestamp(local);
}
