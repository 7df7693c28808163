#pragma once
// The stored game's files in the data folder: the store "Checkers.sqlite" at its name and what
// SQLite keeps beside it (its journal, its write-ahead log and the log's index). Every one is
// reached through the folder's descriptor, which the caller keeps open, never by its path.
//
// It tells what the store's name holds as the folder lists it, and moves what is there aside under
// a time-stamped name of its own ("Checkers.sqlite.<tag>-<time>", with "-journal" and the rest
// after it), or a new store into its place. Nothing is ever removed but a new store's own
// leftovers, and nothing is opened but by SQLite, in the caller. Used under the DataManager's lock.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

class StoreFiles {
public:
    static constexpr const char* kStoreFileName = "Checkers.sqlite";
    // Where a whole new store is written before it takes the store's name; a file left there by a
    // kill is always such a store of this user's, never read and removed by the next one written.
    static constexpr const char* kNewStoreName = "Checkers.sqlite.new";

    // Which file an entry is, for telling whether the name still holds the same one.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };

    // What the folder lists at the store's name and beside it, looked at without opening anything.
    struct Look {
        enum Kind {
            Nothing,     // no store (a journal alone may be there: SQLite removes one of no store)
            OwnFile,     // a regular file of this user's, and whatever is beside it is so too
            NotOwn,      // a link, or an entry of another user's: never to be read or written
            NotAFile,    // a folder, a pipe or a device of this user's: left as it is
            CannotLook,  // the folder could not be read
        };
        Kind kind = Nothing;
        std::string entry;  // NotOwn, NotAFile, CannotLook: the entry meant
        std::string why;    // the same, in words ("it is a link to /x", "it belongs to alice", "a pipe")
        FileId file;        // OwnFile: the store's file
    };

    StoreFiles(int folder, std::string folderPath) : folder_(folder), folderPath_(std::move(folderPath)) {}

    Look look() const;
    // The path of `entry` in the folder, for what is said.
    std::string pathOf(const std::string& entry) const { return folderPath_ + "/" + entry; }

    // Moves `entry` aside as "<entry>.<tag>-<time>"; the store's entry takes the files beside it
    // along (its journal as "<aside>-journal", ...), so that the pair is never parted. A link is
    // moved as the link, whatever it leads to. The aside's path in `aside`; why not in `why`.
    bool moveAside(const std::string& entry, const std::string& tag, std::string& aside, std::string& why) const;

    // Puts the whole store written at kNewStoreName in place of the store at the name, which is
    // kept as "<store>.<tag>-<time>" (`aside`). The new store first takes the aside's name and is
    // then exchanged with the one at the name in one step (renameat2's RENAME_EXCHANGE), so a
    // kill at any step leaves a whole store at the name: the one there before, with the new one
    // kept aside, or the new one with the old one kept aside. What lay beside the old store (a
    // journal SQLite found nothing to roll back from, the log's index) is moved to the aside's name
    // first: the caller has let SQLite fold anything of worth into the store. A file system that
    // cannot exchange two names has the old store renamed aside and then the new one renamed into
    // place: a kill between the two leaves the name empty, and both stores aside. The new store's
    // file in `placed`.
    bool putInPlace(const std::string& tag, std::string& aside, FileId& placed, std::string& why) const;

    // Removes what a kill may have left of a new store at kNewStoreName, before one is written there.
    void clearNewStore() const;

    // Runs `hook` after each step that moves a store aside or into its place (tests end the
    // process there, as a kill could); nullptr for none.
    static void setStepHookForTesting(std::function<void()> hook);

private:
    // Why `entry` (as lstat describes it) is not this user's own, in words; nullopt when it is.
    std::optional<std::string> notOwn(const std::string& entry, const struct stat& st) const;
    bool rename(const std::string& from, const std::string& to, std::string& why) const;

    int folder_;
    std::string folderPath_;
};
