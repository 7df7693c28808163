#pragma once
// Reads the font table ("Face Name = /path/to/font.ttf" a line, '#' comments). Header-only, so the
// asset generator, which is built apart from the platform libraries, reads it the same way.
#include <istream>
#include <map>
#include <string>

namespace platform {

inline std::string trimFontTableText(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

inline std::map<std::string, std::string> readFontTable(std::istream& in) {
    std::map<std::string, std::string> table;
    std::string line;
    while (std::getline(in, line)) {
        line = trimFontTableText(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string face = trimFontTableText(line.substr(0, eq));
        std::string file = trimFontTableText(line.substr(eq + 1));
        if (!face.empty() && !file.empty()) table[face] = file;
    }
    return table;
}

}  // namespace platform
