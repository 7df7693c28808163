#include "platform/gamekit/GameKitFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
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
    // The walk every folder the game writes into goes by: each entry on the way is checked before
    // it is passed or a level is made, a link is followed only where no other user could have put
    // it, and the checks and every file after them use the descriptor it gives, so a folder
    // swapped for something else in the meantime is never the one read.
    std::string why;
    std::optional<OwnedFd> untrusted;
    OwnedFd folder = Folders::openTrustedFolder(path, create, why, &untrusted);
    if (!folder) {
        if (untrusted) {
            Log("GameKit folder is not private to this user; not used: " + path + " " + why);
        } else if (create || errno != ENOENT) {
            Log("GameKit folder " + path + " " + why + "; not used");
        }
        return {};
    }
    // Nobody else may even look in: the entries name this user's waiting copies.
    struct stat st {};
    if (fstat(folder.get(), &st) != 0 || (st.st_mode & 077) != 0) {
        Log("GameKit folder is not private to this user; not used");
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
    return Folders::replaceFile(folder, name, text, 0600) == 0;
}

bool GameKitFolders::writeNewFile(int folder, const std::string& name, const std::string& text) {
    return Folders::writeNewFile(folder, name, text, 0600) == 0;
}

}  // namespace platform
