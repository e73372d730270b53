// Names for the cases of a parameterised test, made from the phrase that says what the case
// is, so that a failure summary can be read and a case given to `ctest -R`.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// "relative XDG values are ignored" -> "relative_XDG_values_are_ignored": letters and digits
// stay, every run of anything else becomes one '_' (gtest allows nothing else in a name).
inline std::string CaseName(std::string_view phrase) {
    std::string name;
    for (const char c : phrase) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "unnamed" : name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: NamedBy<&Case::What>{}.
template <auto Field> struct NamedBy {
    template <class Param> std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return CaseName(info.param.*Field);
    }
};
