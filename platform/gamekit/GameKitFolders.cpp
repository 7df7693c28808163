#include "platform/gamekit/GameKitFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {
std::mutex gMutex;
std::string gRendezvous;
std::string gStore;
std::function<void()> gFolderCheckedHook;

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? value : "";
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
    if (auto home = Folders::homeDirectory()) return *home + "/.cache/chess-gamekit";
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
    return static_cast<bool>(openPrivateDirectory(path, true));
}

OwnedFd GameKitFolders::openPrivateDirectory(const std::string& path, bool create) {
    if (path.empty()) {
        Log("GameKit folder has no place in this user's home; not used");
        return {};
    }
    // A slash at the end would have a link there followed after all.
    const std::string name = path.substr(0, std::max<size_t>(path.find_last_not_of('/') + 1, 1));
    // Whatever is there already is checked below, so only a folder that could not be made is told
    // here.
    if (create && !Folders::ensurePrivateDirectory(name) && !Folders::fileExists(name)) {
        Log("GameKit folder cannot be created");
        return {};
    }
    // Opened once, never through a link; the checks and every file after them use this descriptor,
    // so a folder swapped for something else in the meantime is never the one read.
    OwnedFd folder(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        if (errno != ENOENT) Log("GameKit folder is not private to this user; not used");
        return {};
    }
    // In a shared place another user could have made the folder first.
    struct stat st {};
    if (fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        Log("GameKit folder is not private to this user; not used");
        return {};
    }
    // The folders above it are checked from this descriptor too, as they are now: another user who
    // can write one of them could rename a folder on the way and put one of theirs in its place.
    // The last level is opened without following a link, so a link another user left in a sticky
    // folder holding it (/tmp) leads nowhere.
    if (const auto why = Folders::whyNotTrusted(folder.get())) {
        Log("GameKit folder is not private to this user; not used (" + *why + ")");
        return {};
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(gMutex);
        hook = std::exchange(gFolderCheckedHook, nullptr);
    }
    if (hook) hook();
    return folder;
}

OwnedFd GameKitFolders::openStoreDirectory(bool create) { return openPrivateDirectory(storeDirectory(), create); }

void GameKitFolders::setFolderCheckedHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(gMutex);
    gFolderCheckedHook = std::move(hook);
}

std::optional<GameKitFolders::OwnFile> GameKitFolders::readOwnFile(int folder, const std::string& name,
                                                                   size_t maxBytes) {
    // Not through a link, not a pipe that never ends, and only what this user wrote alone.
    const OwnedFd fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOENT) Log("GameKit file cannot be read; not used");
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022) != 0) {
        Log("GameKit file is not this user's own; not used");
        return std::nullopt;
    }
    OwnFile file{std::nullopt, st.st_dev, st.st_ino};
    if (static_cast<size_t>(st.st_size) > maxBytes) return file;
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n <= 0) return file;
        got += static_cast<size_t>(n);
    }
    file.text = std::move(bytes);
    return file;
}

bool GameKitFolders::removeOwnFile(int folder, const std::string& name, const OwnFile& file) {
    const auto aside = moveAside(folder, name, file.device, file.inode);
    if (aside) unlinkat(folder, aside->c_str(), 0);
    return aside.has_value();
}

std::optional<std::string> GameKitFolders::moveAside(int folder, const std::string& name, dev_t device, ino_t inode) {
    std::string aside = uniqueTempName(name + ".aside");
    if (renameat(folder, name.c_str(), folder, aside.c_str()) != 0) return std::nullopt;
    struct stat st {};
    if (fstatat(folder, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode)
        return aside;
    // Moved back by rename, which moves a folder as it does a file, and never over a newer one.
    if (renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0)
        unlinkat(folder, aside.c_str(), 0);
    return std::nullopt;
}

std::string GameKitFolders::uniqueTempName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

bool GameKitFolders::writeFileAtomically(int folder, const std::string& name, const std::string& text) {
    const std::string temp = uniqueTempName(name);
    if (!writeNewFile(folder, temp, text)) return false;
    if (renameat(folder, temp.c_str(), folder, name.c_str()) == 0) return true;
    unlinkat(folder, temp.c_str(), 0);
    return false;
}

bool GameKitFolders::writeNewFile(int folder, const std::string& name, const std::string& text) {
    return Folders::writeNewFile(folder, name, text, 0600) == 0;
}

}  // namespace platform
