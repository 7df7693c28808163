#include "platform/foundation/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Folders.h"

namespace platform {

InstanceLock::Attempt InstanceLock::tryAcquire(const std::string& folder) {
    Attempt attempt;
    if (!Folders::ensureDirectory(folder)) {
        attempt.reason = "the data folder " + folder + " cannot be created";
        return attempt;
    }
    std::string path = folder + "/.instance.lock";
    // Opened for reading when the folder or the file is read-only: flock works on either.
    OwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    int error = errno;  // the first refusal says why (a read-only folder), not the fallback's
    if (!fd) fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        fd.reset();
        error = EISDIR;
    }
    if (!fd) {
        attempt.reason = "the lock file " + path + " cannot be opened (" + std::strerror(error) + ")";
        return attempt;
    }
    // A lock file left in a folder that is now read-only still opens and locks; the folder itself
    // tells whether the store beside it can be written.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
        attempt.reason = "the data folder " + folder + " cannot be written (" + std::strerror(error) + ")";
        return attempt;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        if (error == EWOULDBLOCK) {
            attempt.outcome = Outcome::HeldElsewhere;
        } else {
            attempt.reason = "the lock file " + path + " cannot be locked (" + std::strerror(error) + ")";
        }
        return attempt;
    }
    attempt.outcome = Outcome::Acquired;
    attempt.lock = std::unique_ptr<InstanceLock>(new InstanceLock(std::move(fd), path));
    return attempt;
}

InstanceLock::~InstanceLock() { ::flock(fd_.get(), LOCK_UN); }

}  // namespace platform
