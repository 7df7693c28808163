#include "platform/foundation/Folders.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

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

// The XDG folder named by `variable`, else `fallback` under the home folder; empty without either.
std::string xdgFolder(const char* variable, const char* fallback) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    auto home = Folders::homeDirectory();
    return home ? *home + fallback : std::string();
}

// What `take` makes of the entry that `lookup` (getpwuid_r, getgrgid_r) finds for `id`; nullopt
// when there is none.
template <typename Entry, typename Id, typename Take>
std::optional<std::string> lookUp(int (*lookup)(Id, Entry*, char*, size_t, Entry**), Id id, Take take) {
    std::vector<char> buffer(16384);
    for (;;) {
        Entry entry {};
        Entry* found = nullptr;
        const int error = lookup(id, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found) return std::nullopt;
        return take(*found);
    }
}

std::optional<std::string> text(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }

// This user's home folder as the password database records it.
std::optional<std::string> recordedHome() {
    return lookUp(::getpwuid_r, ::getuid(), [](const passwd& e) { return text(e.pw_dir); });
}

std::string groupName(gid_t gid) {
    return lookUp(::getgrgid_r, gid, [](const group& g) { return text(g.gr_name); })
        .value_or("with gid " + std::to_string(gid));
}

// Whether `gid` is a group of this user's alone, as systems that give each user a group of the
// user's own name make it: no one else is in it, so its write access is this user's.
bool isOwnGroup(gid_t gid) {
    if (gid != ::getgid()) return false;
    const auto me = Folders::userName(::getuid());
    return lookUp(::getgrgid_r, gid, [&](const group& g) -> std::optional<std::string> {
               if (!g.gr_name || g.gr_name != me) return std::nullopt;
               for (char** member = g.gr_mem; member && *member; ++member) {
                   if (*member != me) return std::nullopt;
               }
               return me;
           }).has_value();
}

std::string appFolderIn(const std::string& folder) { return folder.empty() ? folder : folder + "/" + Folders::kAppFolder; }

}  // namespace

bool Folders::isPrivateFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::getuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string Folders::userName(unsigned uid) {
    return lookUp(::getpwuid_r, static_cast<uid_t>(uid), [](const passwd& e) { return text(e.pw_name); })
        .value_or("the user with uid " + std::to_string(uid));
}

std::optional<std::string> Folders::whyNotOwnFolder(const struct stat& st) {
    if (st.st_uid != ::getuid()) return "it belongs to " + userName(st.st_uid);
    if (st.st_mode & S_IWOTH) return std::string("other users can write into it");
    if ((st.st_mode & S_IWGRP) && !isOwnGroup(st.st_gid)) {
        return "other users of the group " + groupName(st.st_gid) + " can write into it";
    }
    return std::nullopt;
}

std::optional<std::string> Folders::chooseHome(const char* home, const std::optional<std::string>& recorded) {
    if (home && *home == '/') return std::string(home);
    if (recorded && recorded->starts_with('/') && isPrivateFolder(*recorded)) return recorded;
    return std::nullopt;
}

std::optional<std::string> Folders::homeDirectory() {
    const char* home = std::getenv("HOME");
    return chooseHome(home, home && *home == '/' ? std::nullopt : recordedHome());
}

std::string Folders::configDirectory() { return appFolderIn(xdgFolder("XDG_CONFIG_HOME", "/.config")); }

std::string Folders::dataDirectory() {
    {
        std::lock_guard lock(overrideMutex());
        if (!dataOverride().empty()) return dataOverride();
    }
    return appFolderIn(xdgFolder("XDG_DATA_HOME", "/.local/share"));
}

void Folders::setDataDirectoryOverride(const std::string& path) {
    std::lock_guard lock(overrideMutex());
    dataOverride() = path;
}

void Folders::setDataWritable(bool writable) { dataWritableFlag = writable; }
bool Folders::dataWritable() { return dataWritableFlag; }
void Folders::setSettingsWritable(bool writable) { settingsWritableFlag = writable; }
bool Folders::settingsWritable() { return settingsWritableFlag; }

namespace {

bool makeDirectories(std::string path, mode_t lastMode) {
    // "dir/" names the folder "dir": with the slash kept, the last step would be taken for a
    // parent, made with a parent's mode, and the folder itself then found there already.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), pos == std::string::npos ? lastMode : 0755) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool Folders::ensureDirectory(const std::string& path) { return makeDirectories(path, 0755); }

bool Folders::ensurePrivateDirectory(const std::string& path) { return makeDirectories(path, 0700); }

std::string Folders::kindOfFile(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return "a regular file";
        case S_IFDIR: return "a folder";
        case S_IFIFO: return "a pipe";
        case S_IFCHR:
        case S_IFBLK: return "a device";
        case S_IFSOCK: return "a socket";
        case S_IFLNK: return "a link";
        default: return "an unknown kind of file";
    }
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
