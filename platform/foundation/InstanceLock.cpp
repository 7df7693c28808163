#include "platform/foundation/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Folders.h"

namespace platform {
namespace {

// Every lock this process holds, so that the code that writes a folder can confirm its lock.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::vector<InstanceLock*>& registry() {
    static std::vector<InstanceLock*> locks;
    return locks;
}

constexpr const char* kLockFileName = ".instance.lock";

// A name in `path` longer than a folder can hold, cut short for saying; nullopt when there is none.
// A path with one can never be made, so it is refused as it is, before any level of it is made.
std::optional<std::string> nameTooLong(const std::string& path) {
    for (const auto& part : std::filesystem::path(path)) {
        if (part.native().size() > NAME_MAX) return part.native().substr(0, 16) + "...";
    }
    return std::nullopt;
}

std::string notALockFile(const std::string& path, unsigned mode) {
    return "the lock file " + path + " cannot be opened as a lock: it is " + Folders::kindOfFile(mode) +
           ", not a regular file";
}

}  // namespace

InstanceLock::InstanceLock(OwnedFd fd, OwnedFd dir, std::string folder)
    : fd_(std::move(fd)), dir_(std::move(dir)), folder_(std::move(folder)), path_(folder_ + "/" + kLockFileName) {
    std::lock_guard lock(registryMutex());
    registry().push_back(this);
}

InstanceLock::~InstanceLock() {
    {
        std::lock_guard lock(registryMutex());
        std::erase(registry(), this);
    }
    ::flock(fd_.get(), LOCK_UN);
}

OwnedFd InstanceLock::openLocked(const std::string& folder, OwnedFd& dir, Attempt& attempt) {
    attempt.outcome = Outcome::Unavailable;
    // The folder that was checked is the one used: the lock file is reached through this
    // descriptor (Folders::openTrustedFolder), and the stored game through the copy confirm() gives.
    std::string why;
    if (!dir) {
        if (const auto name = nameTooLong(folder)) {
            attempt.reason = "the data folder " + folder + " cannot be made (the name \"" + *name + "\" in its path is " +
                             "longer than a folder's name may be, " + std::to_string(NAME_MAX) + " bytes)";
            return {};
        }
        dir = Folders::openTrustedFolder(folder, true, why);
    } else if (const auto notTrusted = Folders::whyNotTrusted(dir.get())) {
        dir.reset();
        why = "is not this user's own (" + *notTrusted + ")";
    }
    if (!dir) {
        attempt.reason = "the data folder " + folder + " " + why;
        return {};
    }
    const std::string self = Folders::throughDescriptor(dir.get(), "");
    struct stat st {};
    // A folder that cannot be entered keeps the stored game in it from being read as well: the
    // folder is the cause to name, not the lock file.
    if (const auto why = Folders::whyNotEntered(dir.get())) {
        attempt.reason = "the data folder " + folder + " cannot be read (" + *why + ")";
        attempt.folderHidden = true;
        return {};
    }
    const std::string path = folder + "/" + kLockFileName;
    // Opening a pipe for reading waits for a writer and a device may do anything, and a link would
    // have the lock made or taken wherever its maker chose: only a regular file is opened.
    if (::fstatat(dir.get(), kLockFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        attempt.reason = notALockFile(path, st.st_mode);
        return {};
    }
    // The folder itself tells whether the store beside the lock can be written, lock file or none:
    // a read-only folder is the cause to name, not the lock file it keeps from being made.
    if (::faccessat(AT_FDCWD, self.c_str(), W_OK, AT_EACCESS) != 0) {
        attempt.reason = "the data folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
        return {};
    }
    // This user's alone: a lock file anyone else may open is a lock they can hold. Opened for
    // reading when the file is read-only: flock works on either.
    OwnedFd fd(::openat(dir.get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    int error = errno;  // the first refusal says why, not the fallback's
    if (!fd) fd.reset(::openat(dir.get(), kLockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        attempt.reason = notALockFile(path, st.st_mode);
        return {};
    }
    if (!fd) {
        attempt.reason = "the lock file " + path + " cannot be opened (" + std::strerror(error) + ")";
        return {};
    }
    if (st.st_uid != ::getuid()) {
        attempt.reason = "the lock file " + path + " is not this user's own (it belongs to " +
                         Folders::userName(st.st_uid) + ")";
        return {};
    }
    if ((st.st_mode & 077) != 0) ::fchmod(fd.get(), 0600);  // left by an earlier version
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        if (error == EWOULDBLOCK) {
            attempt.outcome = Outcome::HeldElsewhere;
        } else {
            attempt.reason = "the lock file " + path + " cannot be locked (" + std::strerror(error) + ")";
        }
        return {};
    }
    attempt.outcome = Outcome::Acquired;
    return fd;
}

InstanceLock::Attempt InstanceLock::tryAcquire(const std::string& folder) {
    Attempt attempt;
    OwnedFd dir;
    if (OwnedFd fd = openLocked(folder, dir, attempt)) {
        attempt.lock = std::unique_ptr<InstanceLock>(new InstanceLock(std::move(fd), std::move(dir), folder));
    } else if (attempt.outcome == Outcome::Unavailable && !attempt.folderHidden) {
        // A folder refused for another cause (another user's, say) may hide its contents as well:
        // the stored game's reader, which opens it as it is, then tells that cause.
        const OwnedFd opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        attempt.folderHidden = opened && Folders::whyNotEntered(opened.get());
    }
    return attempt;
}

InstanceLock::Confirmation InstanceLock::confirmHeld() {
    struct stat held {};
    struct stat there {};
    struct stat folder {};
    if (::fstat(fd_.get(), &held) == 0 && ::fstatat(dir_.get(), kLockFileName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
        return {Hold::Held, {}, folderCopy()};
    }
    // The file in the folder is not ours any more: whoever locks the file there owns the folder. A
    // folder that was removed is made and checked again from its path.
    OwnedFd dir;
    if (::fstat(dir_.get(), &folder) == 0 && folder.st_nlink > 0) dir.reset(::fcntl(dir_.get(), F_DUPFD_CLOEXEC, 0));
    Attempt attempt;
    OwnedFd fd = openLocked(folder_, dir, attempt);
    if (!fd) {
        return {attempt.outcome == Outcome::HeldElsewhere ? Hold::HeldElsewhere : Hold::Unavailable, attempt.reason, {}};
    }
    ::flock(fd_.get(), LOCK_UN);
    fd_ = std::move(fd);
    dir_ = std::move(dir);
    return {Hold::Retaken, {}, folderCopy()};
}

OwnedFd InstanceLock::folderCopy() const { return OwnedFd(::fcntl(dir_.get(), F_DUPFD_CLOEXEC, 0)); }

InstanceLock::Confirmation InstanceLock::confirm(const std::string& folder) {
    std::lock_guard lock(registryMutex());
    for (InstanceLock* held : registry()) {
        if (held->folder_ == folder) return held->confirmHeld();
    }
    return {};
}

}  // namespace platform
