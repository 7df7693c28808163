#include "platform/gamekit/GameKitFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {
std::mutex gMutex;
std::string gRendezvous;
std::string gStore;

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? value : "";
}

std::string homeDirectory() {
    if (auto home = absoluteVariable("HOME"); !home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}
}  // namespace

std::string GameKitFolders::rendezvousDirectory() {
    {
        std::lock_guard lock(gMutex);
        if (!gRendezvous.empty()) return gRendezvous;
    }
    // Never a fixed name in a folder everyone may write, like /tmp: another user could make it
    // first and so keep this user from ever matching. The session's runtime folder is this user's
    // alone; without one, the cache folder in the user's own home is.
    if (auto runtime = absoluteVariable("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime + "/chess-gamekit";
    if (auto cache = absoluteVariable("XDG_CACHE_HOME"); !cache.empty()) return cache + "/chess-gamekit";
    if (auto home = homeDirectory(); !home.empty()) return home + "/.cache/chess-gamekit";
    return "";
}

std::string GameKitFolders::storeDirectory() {
    {
        std::lock_guard lock(gMutex);
        if (!gStore.empty()) return gStore;
    }
    return Folders::dataDirectory() + "/gamekit";
}

void GameKitFolders::setRendezvousDirectory(const std::string& path) {
    std::lock_guard lock(gMutex);
    gRendezvous = path;
}

void GameKitFolders::setStoreDirectory(const std::string& path) {
    std::lock_guard lock(gMutex);
    gStore = path;
}

bool GameKitFolders::ensurePrivateDirectory(const std::string& path) {
    if (path.empty()) {
        Log("GameKit folder has no place in this user's home; not used");
        return false;
    }
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) Folders::ensureDirectory(path.substr(0, slash));
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        Log("GameKit folder cannot be created");
        return false;
    }
    return isPrivateDirectory(path);
}

bool GameKitFolders::isPrivateDirectory(const std::string& path) {
    // In a shared place like /tmp another user could have made the folder first.
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        Log("GameKit folder is not private to this user; not used");
        return false;
    }
    return true;
}

std::optional<std::string> GameKitFolders::readOwnFile(const std::string& path, size_t maxBytes) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || !isPrivateDirectory(path.substr(0, slash == 0 ? 1 : slash))) return std::nullopt;
    // Not through a link, not a pipe that never ends, and only what this user wrote alone.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) Log("GameKit file cannot be read; not used");
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> text;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022) != 0) {
        Log("GameKit file is not this user's own; not used");
    } else if (static_cast<size_t>(st.st_size) <= maxBytes) {
        std::string bytes(static_cast<size_t>(st.st_size), '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == bytes.size()) text = std::move(bytes);
    }
    close(fd);
    return text;
}

std::string GameKitFolders::uniqueTempName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

bool GameKitFolders::writeFileAtomically(const std::string& path, const std::string& text) {
    const std::string temp = uniqueTempName(path);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == text.size() && fsync(fd) == 0;
    close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> GameKitFolders::readSmallFile(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > maxBytes) return std::nullopt;
    }
    return text;
}

}  // namespace platform
