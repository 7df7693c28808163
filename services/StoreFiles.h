#pragma once
// The stored game's files in the data folder: the store "Checkers.sqlite" at its name and its
// companions, what SQLite keeps beside it (platform::Database::kFileSuffixes: its journal, its
// write-ahead log and the log's index). Every one is reached through the folder's descriptor, which
// the caller keeps open, never by its path.
//
// It tells what the store's name holds as the folder lists it, and moves what is there aside under
// a time-stamped name of its own ("Checkers.sqlite.<tag>-<time>", with "-journal" and the rest
// after it), or a new store into its place. A store and its companions move together: the
// companions leave first, for names where no store is, and the store follows them, so that no
// store ever lies beside another store's companions, and SQLite never takes another store's journal
// for its own. Nothing is ever removed but a new store's own leftovers, and nothing is opened but
// by SQLite, in the caller. Used under the DataManager's lock.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

class StoreFiles {
public:
    static constexpr const char* kStoreFileName = "Checkers.sqlite";
    // Where a whole new store is written before it takes the store's name. A run that ends
    // half-way through a save may leave a store there: what a kill left of one being written, or a
    // whole one on its way to or from the store's name (see putInPlace); the caller tells which.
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
    // Whether `entry` is a regular file of this user's.
    bool isOwnFile(const std::string& entry) const { return ownFile(entry).has_value(); }
    // Which file `entry` is, when it is a regular file of this user's.
    std::optional<FileId> ownFile(const std::string& entry) const;
    // The path of `entry` in the folder, for what is said.
    std::string pathOf(const std::string& entry) const { return folderPath_ + "/" + entry; }

    // Moves `entry` aside as "<entry>.<tag>-<time>". A store, at the store's name or at
    // kNewStoreName, goes as "<store>.<tag>-<time>" with its companions, under a name that none of
    // them has yet; where they cannot all leave, the store stays with what is left. A link is moved
    // as the link, whatever it leads to. The aside's path in `aside`; why not in `why`.
    bool moveAside(const std::string& entry, const std::string& tag, std::string& aside, std::string& why) const;

    // Puts the whole store written at kNewStoreName at the store's name. The store there is kept as
    // "<store>.<tag>-<time>" (`aside`, empty when there was none). What lay beside it (a journal
    // SQLite found nothing to roll back from, the log's index: the caller has let SQLite fold
    // anything of worth into the store) leaves first, for the aside's name. Then the new store is
    // exchanged with the old one in one step (renameat2's RENAME_EXCHANGE), and the old one, now at
    // kNewStoreName, follows its companions. A file system that cannot exchange two names has the
    // old store follow its companions first and the new store take the emptied name after it.
    // Either way, a kill at any step leaves each store whole at a name of its own, none beside
    // another's companions: the new store at kNewStoreName until it is at the store's name, and the
    // old one at the store's name, then at kNewStoreName (where exchanged) or aside. Where the old
    // store cannot leave kNewStoreName after the exchange, `aside` names it there. The new store's
    // file in `placed`.
    bool putInPlace(const std::string& tag, std::string& aside, FileId& placed, std::string& why) const;

    // Removes what is at kNewStoreName and beside it: what a kill left of a new store being written,
    // or a new store of this copy's that did not take the name. The caller has made sure that no
    // game is lost with it.
    void clearNewStore() const;

    // Runs `hook` after each step that moves a store aside or into its place (tests end the
    // process there, as a kill could); nullptr for none.
    static void setStepHookForTesting(std::function<void()> hook);
    // Has every exchange of two names fail as on a file system that cannot do it (EINVAL), so that
    // tests take that way on any disk.
    static void setExchangeRefusedForTesting(bool refused);

private:
    // Why `entry` (as lstat describes it) is not this user's own, in words; nullopt when it is.
    std::optional<std::string> notOwn(const std::string& entry, const struct stat& st) const;
    bool exists(const std::string& entry) const;
    bool rename(const std::string& from, const std::string& to, std::string& why) const;
    // A store's aside name ("<store>.<tag>-<time>") that neither it nor any companion has yet.
    std::string storeAsideName(const std::string& tag) const;
    // Moves the companions of the store `from` to the same names after `to`.
    bool moveCompanions(const std::string& from, const std::string& to, std::string& why) const;

    int folder_;
    std::string folderPath_;
};
