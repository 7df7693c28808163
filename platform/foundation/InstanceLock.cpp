#include "platform/foundation/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

namespace platform {

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& folder) {
    if (!Folders::ensureDirectory(folder)) {
        Log("Instance lock: data folder cannot be created");
        return nullptr;
    }
    std::string path = folder + "/.instance.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log("Instance lock: lock file cannot be opened");
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        Log("Another copy of the game is using the data folder");
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
}

InstanceLock::~InstanceLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace platform
