#pragma once
// Owner of the stored-game database "Checkers.sqlite" in the documents folder: one table per
// entity, each save one transaction, the schema version in PRAGMA user_version, and a rollback
// journal: a store found in write-ahead mode is turned back when it is opened, its log folded in.
//
// The store is this user's own file or it is not used: SQLite opens it without following a link,
// and a link at its name, or a file of another user's there (a hard link to one included), is
// neither read as the game nor written. Where the run may write, that entry is moved aside
// (".foreign-<time>"; the file it is or leads to is not changed) and the game goes on with a
// store of its own; a run that only reads shows a new game. Said in one line.
//
// A damaged store never stops the game: it is moved aside with its companions under a time-stamped
// name (never deleted) and a fresh store is made; so is a database of other tables that holds no
// GameState, which is never written. Trouble that is not the file's fault never sets it aside: a
// store that another program keeps locked (waited for up to kStartBusyWait at start) is left alone
// and this run goes unsaved; a full disk or a read-only store file opens the store for reading, so
// the game is restored, and every save tries again to write, as it does when the disk fills or the
// data folder turns read-only while the game runs. A data folder that cannot be written as the game
// starts gives the run no lock (platform::InstanceLock), so that run only reads, as below, and
// saves nothing even once the folder can be written, as the line it says at start tells. A store of
// a newer version, and any run that may not write the data folder (see
// platform::Folders::dataWritable), only read, from a copy that leaves the folder as it was; a
// store larger than any stored game (kLargestStore) is not copied, and a new game is shown.
// Something at the store's name that is a folder, a pipe or a device of this user's, or a store or
// folder this user may not read, is left alone and the run goes unsaved.
//
// The store, and everything the manager reads, writes or moves aside beside it, is reached through
// one descriptor of the data folder, never by its path again (so its path may be of any length):
// the folder's lock's when this process holds it (platform::InstanceLock::confirm: the folder it
// checked), else the folder opened here once, checked as the lock checks it when the run may write
// (platform::Folders::openTrustedFolder). A folder renamed while the game runs is still the one
// written; whatever is put at its path is left alone. The path shows only in what is said.
//
// Every save first makes one decision, what the store's name holds now (confirmStore), before it
// writes. First the folder: while a copy whose lock file was replaced finds the new one held by
// another copy, it writes nothing, so two copies never write one store; it says so once, and its
// save at the end says that moves are lost only where this copy holds moves the stored game lacks.
// Once that copy has ended, the next save takes the folder back only where this copy's game holds
// moves the game that copy stored lacks (see weigh): that game is kept aside as below when it holds
// moves of its own too, and written over when that copy added no move to this copy's game; a game
// that holds every move of this copy's stays the stored game, and this copy writes nothing until it
// has a move that game lacks. A removed folder is made again. Then the
// name, against the store this copy wrote: its file (the one this copy's connection has open) and a
// change count that only this copy moved (SQLite's data version, which sees a commit to the file
// or to its write-ahead log by any other connection). When the name holds that store, the save
// writes it. When it holds nothing, the whole game is stored in a new store. When it holds anything
// else (another copy's or program's store or writes, a file that is no store, a link, another
// user's file), that is kept aside ("other-copy-", "damaged-" or "foreign-<time>"), never written
// over, and this copy's whole game is stored anew at the name. A store found is first opened by
// SQLite, so that a journal its writer left is rolled back into it and its log folded in: the
// copy kept aside is whole. It is then put aside by StoreFiles::putInPlace, its companions with it:
// this copy's new store is written whole under a name of its own (StoreFiles::kNewStoreName) and
// takes the store's name only once nothing of the old store's lies beside that name, so no store
// ever lies beside another's journal, and a kill at any step leaves each store whole under a name.
// A file that is no store, or not this user's own, is renamed aside before a new store is made: the
// name holds no store of this copy's meanwhile, as it held none before. What is said about it is
// said in one line once the whole game is written.
//
// What a run that ended half-way through a save left under the new store's name is settled as the
// next run starts, and before a new store is written there (settleNewStore): what remains of a new
// store being written (no record) is removed; a whole store is never removed: it takes the store's
// name when that holds nothing (the run ended between the old store's leaving the name and the new
// one's taking it: it is that run's game), and is otherwise kept aside as "interrupted-<time>",
// said in one line; a damaged one is kept aside as "damaged-<time>", said in one line. So the start
// after a kill at any step shows that run's game, or says where it is kept. A new store that could
// not take the name once the old one had left it stays there too, the only stored copy of this
// copy's game, until the next save stores the whole game at the name or the next start puts it
// there. A run that only reads shows a game there when the name holds none, and otherwise says
// where it is.
//
// Each trouble is logged once, naming the file, its cause and what follows; a save that fails
// stays quiet until one writes again, which says so. All operations are serialised by the
// manager's lock.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Database.h"
#include "platform/foundation/OwnedFd.h"
#include "services/GameState.h"
#include "services/StoreFiles.h"


class DataManagerDelegate {
public:
    virtual ~DataManagerDelegate() = default;
    virtual void handleExternalDataChanged() = 0;
};

class DataManager {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kStoreFileName = StoreFiles::kStoreFileName;
    // A stored game takes a few pages; a file this large (with its journal and log) is none, and
    // a run that only reads does not copy it to find that out.
    static constexpr int64_t kLargestStore = int64_t{64} << 20;
    // How long the store may stay locked by another program: at start, and for each later use.
    static constexpr double kStartBusyWait = 10.0;
    static constexpr double kBusyWait = 2.0;

    // The process-wide manager on the data folder (platform::Folders::dataDirectory()); none when
    // there is no data folder.
    static std::shared_ptr<DataManager> instance();
    // Drops the process-wide manager so the next instance() opens the store again (tests).
    static void resetInstance();

    // A manager on an explicit documents folder; the store opens on first use.
    explicit DataManager(std::string documentsDirectory);
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // The first stored record, or nullptr when there is none or the store cannot be read.
    std::shared_ptr<GameState> loadGameState();
    // A new, empty record; it reaches the file with the next save.
    std::shared_ptr<GameState> createGameState();
    // Writes every changed record in one transaction, stamping `state`'s snapshotDate; nothing
    // when no record changed. On failure the changes stay for the next save to retry. Answers
    // whether the store now holds the records as they are in memory. A save that fails once a stop
    // was asked for says nothing: the save at the end follows and says how it went.
    bool saveGameState(const std::shared_ptr<GameState>& state);
    // The save as the program ends (its window closed, or a stop asked for): as saveGameState,
    // but a busy store is waited for as long as by any save, also once a stop was asked for, and,
    // as no save follows, a failure says that the last moves are lost.
    bool saveGameStateAtEnd(const std::shared_ptr<GameState>& state);

    // Keeps a stored history that could not be replayed beside the store, as
    // "Checkers.unreplayable-<time>.txt", before a fresh game replaces it; the file's path, or
    // nullopt when this run writes nothing or the file cannot be written. A copy that could not
    // be written is tried again by each save, which writes the store only once the copy is kept.
    std::optional<std::string> keepUnreplayableHistory(const std::string& moves);

    std::string applicationDocumentsDirectory() const { return folder_; }
    // The store's path, for what is said; the store is reached through the folder's descriptor.
    std::string storePath() const { return folder_ + "/" + kStoreFileName; }
    // False while the game runs without saving (no store could be opened or made).
    bool isPersistent();

    void setDelegate(std::weak_ptr<DataManagerDelegate> delegate);
    std::weak_ptr<DataManagerDelegate> delegate() const;

    // Runs `hook` after each step that moves a store aside or into its place (tests end the
    // process there, as a kill could); nullptr for none.
    static void setStoreStepHookForTesting(std::function<void()> hook);

private:
    // What the store's name holds now, against the store this copy holds (see the top).
    struct Found {
        enum Kind {
            Nothing,           // no store
            TheHeldStore,      // the store this copy holds, written by no one else since
            AnotherFile,       // a file of this user's other than the one this copy holds
            WrittenElsewhere,  // the store this copy holds, since committed to by another connection
            NotOwn,            // a link, or an entry of another user's
            NotAFile,          // a folder, a pipe or a device of this user's: left as it is
            CannotTell,        // the store could not be read or the folder looked at now
        };
        Found(Kind k, std::string e = {}, std::string w = {}) : kind(k), entry(std::move(e)), why(std::move(w)) {}
        Kind kind;
        std::string entry;  // NotOwn, NotAFile: which of the store's entries
        std::string why;    // NotOwn, NotAFile, CannotTell, in words
    };
    // The store this copy holds at the name: its file, and the data version that db_, the
    // connection on it, read as it opened it (this copy's own commits leave it as it is). No data
    // version while db_ is not on the file: a copy was read, or the connection is closed until the
    // next write; the file alone then tells.
    struct Held {
        StoreFiles::FileId file;
        std::optional<int64_t> dataVersion;
    };
    // How a file found at the name turned out when SQLite opened it (see foldFound).
    enum class Contents { Store, NotAStore, CannotNow };
    // What a run that ended half-way through a save may have left at StoreFiles::kNewStoreName.
    enum class LeftNew {
        Nothing,    // no file of this user's
        Leftovers,  // what a kill left of a new store being written: no record, and nothing else
        WholeGame,  // a whole store, on its way to or from the store's name
        Damaged,    // a file SQLite finds damaged or that is no store of this game's
        CannotNow,  // it cannot be opened or read now
    };
    // A game as far as telling whose moves it holds goes: how it was set up, and its history.
    struct GameLine {
        std::optional<int64_t> mode;
        std::optional<int64_t> color;
        std::optional<int64_t> start;
        std::string moves;
        bool operator==(const GameLine&) const = default;
    };
    // What a save does with a store that another copy of the game left at the name (see weigh).
    enum class Weighed { KeepAside, WriteOver, LeaveIt };

    bool save(const std::shared_ptr<GameState>& state);
    void ensureOpen();
    // Gives a connection this manager's busy wait, and whether a stop ends it.
    void applyBusyWait(platform::Database& db) const;
    void openAtStart();
    // The data folder to reach the store through, checked (see the .cpp).
    platform::OwnedFd checkedFolder(std::string& why) const;
    StoreFiles files() const { return StoreFiles(folderFd_.get(), folder_); }
    // The name SQLite reaches the store by, through the folder's descriptor.
    std::string storeName() const;
    Found whatTheNameHolds();
    // Makes what the name holds at start fit to be opened where it may (see the .cpp); whether it is.
    bool usableAtStart(Found& found);
    // Whether the store at the name was written by a newer version of the game, read from its
    // header without SQLite reading the file, so that nothing of it changes.
    bool storeIsNewer() const;
    // Opens the store for writing, checked and brought up to date; the kind of failure otherwise.
    platform::Database::Failure tryOpen(std::string& error);
    platform::Database::Failure migrate(platform::Database& db, std::string& error);
    void recoverFromDamage(const std::string& cause);
    bool keepDamagedAside(std::string& aside, std::string& why);
    // Moves the entry `found` names, which is not this user's own, aside (see the .cpp).
    bool keepNotOwnAside(const Found& found, std::string& told, std::string& why);
    void writeAllAnew();
    void openForReading();
    void openSnapshot(const std::string& entry = kStoreFileName);
    // The start of a run that only reads (see the .cpp); `nothingAtTheName` as the name was found.
    void readAsItIs(bool nothingAtTheName);
    // After a failed open for writing: may the store be written now? Why not in `error`.
    bool retryWriting(std::string& error);
    // The one decision before each write (see the top); false when this save must not write.
    bool confirmStore();
    // What became of the data folder and its lock: false when this save must not write. `gone`
    // tells that the folder was removed (and is made again), `retaken` that another copy may have
    // used it meanwhile (its lock was taken back, or the folder is another one now).
    bool confirmFolder(bool& gone, bool& retaken);
    // Reaches the store through `folder` from now on; whether that is another folder.
    bool useFolder(platform::OwnedFd folder);
    // Keeps what `found` is aside and has this copy's whole game stored in its place; false when
    // that cannot be done now (said once), and the next save tries again.
    bool keepAside(const Found& found, bool retaken);
    // Opens the file at the name as SQLite opens a store, so that a journal its writer left is
    // rolled back and its log folded in; what it holds, and in `cause` why it is no store.
    Contents foldFound(std::string& cause);
    // Writes every record, as new, into a new store at StoreFiles::kNewStoreName.
    bool writeNewStore(std::string& error);
    // What is at StoreFiles::kNewStoreName, once SQLite has undone what a journal beside it undoes:
    // in place, or in a copy where `onlyRead`; why it cannot be told in `cause`.
    LeftNew whatWasLeftNew(bool onlyRead, std::string& cause);
    // Settles what a run that ended half-way through a save left there (see the .cpp); false, with
    // why in `why`, when that cannot be done now.
    bool settleNewStore(bool mayTakeTheName, std::string& why);
    // Removes this copy's own new store that could not take the name (leftNew_), still at
    // kNewStoreName, once the whole game is stored or written anew: an older copy of the game is
    // then no longer needed. Anything else there is left for settleNewStore.
    void dropOwnLeftNew();
    static GameLine lineOf(const GameStateValues& values);
    // Whether `game` holds a move that `stored` lacks (see the .cpp); with no `stored`, any move.
    static bool holdsMovesBeyond(const GameLine& game, const std::optional<GameLine>& stored);
    // This copy's game: its first record as it is in memory.
    GameLine thisGame() const;
    // The game the store at the name holds now, its first record, read waiting at most `wait`
    // seconds for another connection's lock; nullopt when there is none or it cannot be read.
    std::optional<GameLine> readStoredGame(double wait);
    // What to do with `stored`, the game another copy of the game left at the name (see the .cpp).
    Weighed weigh(const std::optional<GameLine>& stored) const;
    // Remembers the file at the name as the one this copy holds, through `db` when it is open on it.
    void noteHeld(platform::Database* db);
    // Closes the connection until the next write opens it again (see retryWriting).
    void reopenLater();
    // The name no longer holds this copy's store: the next write stores the whole game in a new one.
    void startAnew();
    void runUnsaved();
    bool hasChanges() const;
    std::vector<std::shared_ptr<GameState>> changedRecords() const;
    // Logs "Database error: <trouble>; <what follows>" for a failed save (see saveGameState).
    void reportSaveFailure(const std::string& trouble,
                           const std::string& retried = "the game is not saved now, and each later save tries again");
    std::optional<std::string> writeHistoryCopy(const std::string& moves);
    std::string selectList();
    bool writeRecords(platform::Database& db, const std::vector<std::shared_ptr<GameState>>& changed,
                      std::vector<GameStateValues>& written, std::vector<int64_t>& rowIds, std::string& error,
                      platform::Database::Failure& failure);
    // The records `changed` are stored as `written`, in rows `rowIds`.
    void noteWritten(const std::vector<std::shared_ptr<GameState>>& changed,
                     const std::vector<GameStateValues>& written, const std::vector<int64_t>& rowIds);

    mutable std::mutex mutex_;
    std::string folder_;
    // The data folder (O_PATH), through which the store is reached; it outlives db_, whose name
    // holds its number.
    platform::OwnedFd folderFd_;
    bool opened_ = false;
    std::unique_ptr<platform::Database> db_;
    std::optional<Held> held_;
    bool writable_ = false;       // db_ is open for writing and its schema is current
    bool retryWriting_ = false;   // a full disk or a read-only store: each save tries again
    bool unsaved_ = false;        // this run saves nothing
    bool saveFailing_ = false;    // a failed save was reported and none has written since
    bool ending_ = false;         // the save at the end runs
    // What to say once the next write has stored the whole game in a folder or store made again.
    std::optional<std::string> remadeLine_;
    // This copy's game as the store it holds last held it (loaded or written): what it stored itself.
    std::optional<GameLine> lastStored_;
    // The folder was used by another copy of the game since this copy last wrote the store: a store
    // found at the name is that copy's, weighed by its moves before this copy writes over it.
    bool otherCopy_ = false;
    bool leftToOtherCopy_ = false;  // this copy leaves that copy's game as the stored one, and said so
    bool replaceRecords_ = false;   // the next write replaces every record of a store taken over
    // This copy's whole game at kNewStoreName, which could not take the store's name once the old
    // store had left it: the only stored copy of the game until the next write or start settles it.
    std::optional<StoreFiles::FileId> leftNew_;
    double busyWait_ = kBusyWait;
    std::optional<std::string> unkeptHistory_;  // an unreplayable history whose copy is still to be made
    std::vector<std::shared_ptr<GameState>> records_;
    std::weak_ptr<DataManagerDelegate> delegate_;
};
