#include "platform/foundation/Folders.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/foundation/Clock.h"

namespace platform {
namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
std::string& dataOverride() {
    static std::string s;
    return s;
}

std::atomic<bool> dataWritableFlag{true};
std::atomic<bool> settingsWritableFlag{true};

std::string xdgFolder(const char* variable, const char* fallback) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + fallback;
}

}  // namespace

std::string Folders::configDirectory() {
    return xdgFolder("XDG_CONFIG_HOME", "/.config") + "/" + kAppFolder;
}

std::string Folders::dataDirectory() {
    {
        std::lock_guard lock(overrideMutex());
        if (!dataOverride().empty()) return dataOverride();
    }
    return xdgFolder("XDG_DATA_HOME", "/.local/share") + "/" + kAppFolder;
}

void Folders::setDataDirectoryOverride(const std::string& path) {
    std::lock_guard lock(overrideMutex());
    dataOverride() = path;
}

void Folders::setDataWritable(bool writable) { dataWritableFlag = writable; }
bool Folders::dataWritable() { return dataWritableFlag; }
void Folders::setSettingsWritable(bool writable) { settingsWritableFlag = writable; }
bool Folders::settingsWritable() { return settingsWritableFlag; }

bool Folders::ensureDirectory(const std::string& path) {
    if (path.empty()) return false;
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Folders::fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Folders::asideName(const std::string& path, const std::string& tag, const std::string& extension) {
    auto seconds = static_cast<std::time_t>(Clock::current()->wallTime());
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = path + "." + tag + "-" + stamp;
    std::string name = base + extension;
    for (int n = 1; fileExists(name); ++n) name = base + "-" + std::to_string(n) + extension;
    return name;
}

}  // namespace platform
