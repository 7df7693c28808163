#pragma once
// Where the GameKit stand-in keeps its files. The rendezvous folder is shared by every copy of the
// program run by this user (each copy has its own data folder), so two copies can find each other
// there; scores and known players live in the copy's own data folder.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/OwnedFd.h"

namespace platform {

class GameKitFolders {
public:
    // $XDG_RUNTIME_DIR/chess-gamekit, else $XDG_CACHE_HOME/chess-gamekit, else
    // ~/.cache/chess-gamekit; created private (0700) on use. Empty when the user has no home.
    static std::string rendezvousDirectory();
    // <data folder>/gamekit.
    static std::string storeDirectory();
    // Tests point both at temporary folders; empty restores the default.
    static void setRendezvousDirectory(const std::string& path);
    static void setStoreDirectory(const std::string& path);

    // Opens `path` as openPrivateDirectory does, made when missing; false (with a log line) when it
    // is not to be used.
    static bool ensurePrivateDirectory(const std::string& path);
    // The folder at `path`, opened by the walk that checks every entry on the way before it is
    // passed or made (Folders::openTrustedFolder; when `create`, missing levels are made 0700 as it
    // goes): a real folder owned by this user that nobody else may enter, on a path no other user
    // can change. An empty descriptor otherwise (with a log line, except when the folder is missing
    // and not to be made). Files in it are reached relative to the descriptor, so a folder swapped
    // after the check is never used.
    static OwnedFd openPrivateDirectory(const std::string& path, bool create);
    // The store folder, opened and checked so; its files are read and written through it.
    static OwnedFd openStoreDirectory(bool create);
    // A file of this user's own, as read: its text (nothing when it holds more than the bytes asked
    // for, or cannot be read) and which file it was, so that exactly this file can be removed later.
    struct OwnFile {
        std::optional<std::string> text;
        dev_t device = 0;
        ino_t inode = 0;
    };
    // The file `name` in the open `folder` when it is a regular file owned by this user that nobody
    // else may write, with its whole text when it holds at most `maxBytes`; otherwise nothing (with a
    // log line when the file exists but is not trusted).
    static std::optional<OwnFile> readOwnFile(int folder, const std::string& name, size_t maxBytes);
    // Removes `name` from the open `folder` when it is still `file`: another writer may have put a
    // new file in its place since it was read, and that one stays (see moveAside). True when this
    // call removed it.
    static bool removeOwnFile(int folder, const std::string& name, const OwnFile& file);
    // Moves `name` in the open `folder` aside, under a name of its own beside it, and checks there
    // that it is still the entry `device` and `inode` name, as looked at before: another writer may
    // have put a new one in its place since. The name aside when it is, for the caller to remove.
    // Otherwise nothing, and what was moved by mistake goes back to its name, folder or not, unless
    // a newer one still has taken the place meanwhile: then a file of theirs is as good as
    // withdrawn, and anything else stays aside.
    static std::optional<std::string> moveAside(int folder, const std::string& name, dev_t device, ino_t inode);
    // A name beside `path` that no other writer in any process uses at the same time.
    static std::string uniqueTempName(const std::string& path);
    // Writes `text` as `name` in the open `folder`, replacing what is there as
    // Folders::replaceFile does, readable by this user alone.
    static bool writeFileAtomically(int folder, const std::string& name, const std::string& text);
    // Creates `name` in the open `folder` (0600; never an existing file or a link) holding `text`,
    // synced to disk.
    static bool writeNewFile(int folder, const std::string& name, const std::string& text);
    // Runs `hook` once, the next time a folder has been opened and checked (tests change the
    // folder there, as a racing process could).
    static void setFolderCheckedHookForTesting(std::function<void()> hook);
};

}  // namespace platform
