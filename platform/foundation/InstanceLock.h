#pragma once
// Keeps a second running copy of the game from writing the same files: an flock on a lock file in
// the data folder, held for as long as the object lives.
//
// The lock binds only while its file stays at its path: once the file is removed (by hand, by a
// clean-up or sync tool), the next copy makes a new one and locks that. So the holder confirms,
// before it writes, that the file at the path is still the one it holds (confirm()); while another
// copy holds the new one, the holder is kept out, and it takes that file once the copy lets it go.
//
// The lock binds only the users who can write into the folder, so a folder that is not to be
// trusted (Folders::openTrustedFolder: another user's, or one that another user can write into or
// rename along its path) is not taken (Unavailable, with the reason); nor is one whose path can
// never be made (a name in it longer than a folder's name may be), which is refused before any
// level of it is made. A path of any length otherwise serves: it is walked one level at a time. The folder is held open, and
// the lock file reached through it, so the folder that was checked is the one locked, whatever
// its path leads to later; confirm() hands out that folder, so that what is written beside the
// lock (the stored game) is written in the same one. The lock file is this user's alone (0600)
// and never a link: another user's link there would have the lock made or taken wherever its
// maker chose.
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/OwnedFd.h"

namespace platform {

class InstanceLock {
public:
    enum class Outcome {
        Acquired,
        HeldElsewhere,  // another copy (or another lock in this process) holds the folder
        Unavailable,    // the folder or its lock file cannot be made or locked, or is not this
                        // user's own: no copy to blame
    };
    struct Attempt {
        Outcome outcome = Outcome::Unavailable;
        std::unique_ptr<InstanceLock> lock;  // set when acquired
        std::string reason;                  // why not, in plain words, when unavailable
        // Unavailable, and the folder is one this user cannot enter: the stored game in it cannot
        // be read either, which its reader says (DataManager), in one line for the one cause.
        bool folderHidden = false;
    };

    static Attempt tryAcquire(const std::string& folder);
    // The lock, or nullptr for any failure.
    static std::unique_ptr<InstanceLock> acquire(const std::string& folder) { return tryAcquire(folder).lock; }
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::string& path() const { return path_; }

    enum class Hold {
        NotHeld,        // this process holds no lock on the folder (a copy that does not save, tests)
        Held,           // the file at the path is the one held
        Retaken,        // it had gone or been replaced, and the new one was free: it is held now
        HeldElsewhere,  // it was replaced, and another copy holds the new one
        Unavailable,    // it had gone and cannot be made or locked again (see `reason`)
    };
    struct Confirmation {
        Hold hold = Hold::NotHeld;
        std::string reason;
        OwnedFd folder;  // Held or Retaken: the folder the lock is in (a descriptor of the caller's own),
                         // checked as at acquire; one made again after its removal is the new one
    };
    // Whether this process still holds the lock of `folder` (see above). Thread-safe.
    static Confirmation confirm(const std::string& folder);

private:
    InstanceLock(OwnedFd fd, OwnedFd dir, std::string folder);
    // Opens and locks the lock file in the folder open at `dir`, opening and checking the folder
    // first when `dir` is empty: the descriptor, or none with the outcome and reason.
    static OwnedFd openLocked(const std::string& folder, OwnedFd& dir, Attempt& attempt);
    Confirmation confirmHeld();
    OwnedFd folderCopy() const;

    OwnedFd fd_;
    OwnedFd dir_;  // the checked folder, O_PATH
    std::string folder_;
    std::string path_;
};

}  // namespace platform
