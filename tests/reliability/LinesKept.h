// How the fault tests tell that a saved frequency file still holds every line it was given.
#pragma once

#include <sstream>
#include <string>

// True when every line of part appears in whole, in order.
inline bool LinesKeptInOrder(const std::string& part, const std::string& whole) {
    std::istringstream a(part), b(whole);
    std::string want, have;
    while (std::getline(a, want)) {
        bool found = false;
        while (!found && std::getline(b, have))
            found = have == want;
        if (!found) return false;
    }
    return true;
}
