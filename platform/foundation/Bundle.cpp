/*
 * Finds the resource folder, builds file paths in it and serves localised strings. The override
 * path and the cached table, keyed by the folder it was read from, live in one mutex-guarded
 * singleton. localizedString resolves the folder first, then under the lock reloads the table
 * whenever that folder changed and parses the first strings file that opens. parseStrings is a
 * small scanner that drops malformed entries and keeps going.
 */
#include "platform/foundation/Bundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/Log.h"

#ifndef CHESS_VERSION
#define CHESS_VERSION "1.0"
#endif

namespace platform {
namespace {

struct BundleState {
    std::mutex mutex;
    std::string overridePath;
    // The table is cached per folder, so a test that points the bundle elsewhere reads afresh.
    std::string tableFolder;
    // Kept apart from table.empty(), so that a missing file is not re-read, and not logged again,
    // on every lookup from the same folder.
    bool tableLoaded = false;
    std::map<std::string, std::string> table;
};

BundleState& state() {
    static BundleState s;
    return s;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executableDir() {
    char buf[4096];
    // readlink writes no terminating NUL, so the string is built from the length it returns.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

std::string lookupResourcePath() {
    // An empty CHESS_BUNDLE_DIR counts as unset; a set one is returned as given.
    if (const char* env = std::getenv("CHESS_BUNDLE_DIR"); env && *env) return env;
    std::string exe = executableDir();
    if (exe.empty()) return {};
    // For an executable in /opt/chess/bin this tries /opt/chess/bundle first, then
    // /opt/chess/bin/bundle.
    if (isDirectory(exe + "/../bundle")) return exe + "/../bundle";
    if (isDirectory(exe + "/bundle")) return exe + "/bundle";
    return {};
}

// Reads one quoted string starting at text[i] == '"'; leaves i after the closing quote.
bool readQuoted(const std::string& text, size_t& i, std::string& out) {
    out.clear();
    // Steps past the opening quote.
    ++i;
    while (i < text.size()) {
        char c = text[i++];
        if (c == '"') return true;
        if (c == '\\' && i < text.size()) {
            char e = text[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                default: out += e; break;  // \" \\ and anything else stand for themselves
            }
        } else {
            out += c;
        }
    }
    // The text ended before the closing quote.
    return false;
}

// Skips white space and comments; false at the end of the text.
bool skipBlank(const std::string& text, size_t& i) {
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            auto end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            auto end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else {
            return true;
        }
    }
    return false;
}

void skipToNextEntry(const std::string& text, size_t& i) {
    auto end = text.find(';', i);
    // Resynchronises after a bad entry by dropping everything up to and including the next ';': in
    // `"a" "b"; "c" = "d";` only c is kept.
    i = end == std::string::npos ? text.size() : end + 1;
}

}  // namespace

std::string Bundle::resourcePath() {
    {
        std::lock_guard lock(state().mutex);
        // The lock ends here, before the lookup touches the file system.
        if (!state().overridePath.empty()) return state().overridePath;
    }
    return lookupResourcePath();
}

void Bundle::setResourcePath(const std::string& path) {
    std::lock_guard lock(state().mutex);
    state().overridePath = path;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) {
    std::string dir = resourcePath();
    // An empty name would otherwise name the folder itself.
    if (dir.empty() || name.empty()) return {};
    std::string path = dir + "/" + name;
    if (!type.empty()) path += "." + type;
    return isFile(path) ? path : std::string{};
}

std::string Bundle::version() { return CHESS_VERSION; }

std::map<std::string, std::string> Bundle::parseStrings(const std::string& text) {
    std::map<std::string, std::string> table;
    size_t i = 0;
    std::string key, value;
    while (skipBlank(text, i)) {
        if (text[i] != '"' || !readQuoted(text, i, key) || !skipBlank(text, i) || text[i] != '=') {
            skipToNextEntry(text, i);
            continue;
        }
        ++i;
        if (!skipBlank(text, i) || text[i] != '"' || !readQuoted(text, i, value)) {
            skipToNextEntry(text, i);
            continue;
        }
        // A later duplicate key overwrites the earlier one.
        table[key] = value;
        // The ';' is optional: an entry that follows without one is still read.
        if (skipBlank(text, i) && text[i] == ';') ++i;
    }
    return table;
}

std::string Bundle::localizedString(const std::string& key) {
    // Resolved before locking, since resourcePath takes the same non-recursive mutex.
    std::string folder = resourcePath();
    std::lock_guard lock(state().mutex);
    BundleState& s = state();
    if (!s.tableLoaded || s.tableFolder != folder) {
        s.table.clear();
        s.tableFolder = folder;
        s.tableLoaded = true;
        // The first file that opens ends the search, even when it is empty or nothing in it
        // parses.
        for (const char* name : {"/Localizable.strings", "/en.lproj/Localizable.strings"}) {
            std::ifstream in(folder + name, std::ios::binary);
            if (!in) continue;
            std::stringstream text;
            text << in.rdbuf();
            s.table = parseStrings(text.str());
            break;
        }
        if (s.table.empty()) Log("Localization table missing or empty");
    }
    auto it = s.table.find(key);
    return it == s.table.end() ? key : it->second;
}

}  // namespace platform
