// Test names from the names of table rows.
#pragma once

#include <string>

// A parameter's name as a test name: letters and digits only.
inline std::string CaseName(const char* name) {
    std::string out;
    bool upper = true;
    for (const char* p = name; *p != 0; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}
