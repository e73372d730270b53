// Dates and times in names and captions, in English month names whatever the user's locale,
// so that names made from them are stable.
#pragma once

#include <ctime>
#include <string>

// The compiler's build date ("Jun  6 1998") without its padding blank ("Jun 6 1998").
std::string BuildDate(const char* compilerDate);
// " on Jun 16 1998 at 09:30": the stamp that AppendTimestamp adds.
std::string FormatTimestamp(const struct tm& localTime);
// Appends the current local date and time, as FormatTimestamp gives them.
std::string& AppendTimestamp(std::string& text);
