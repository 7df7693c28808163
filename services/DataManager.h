#pragma once
// Owner of the stored-game database "Checkers.sqlite" in the documents folder: one table per
// entity, each save one transaction, the schema version in PRAGMA user_version.
//
// A damaged store never stops the game: it is moved aside under a time-stamped name (never
// deleted) and a fresh store is made; so is a database of other tables that holds no GameState,
// which is never written. Trouble that is not the file's fault never sets it aside: a store that
// another program keeps locked (waited for up to kStartBusyWait at start) is left alone and this
// run goes unsaved; a full disk or a read-only file or folder opens the store for reading, so the
// game is restored, and every save tries again to write. A store of a newer version, and any run
// that may not write the data folder (see platform::Folders::dataWritable), only read, from a copy
// that leaves the folder as it was. Something at the store path that is not a regular file, a store
// or folder this user may not read, or a path longer than SQLite opens, is left alone and the run
// goes unsaved.
//
// The store, and everything the manager reads, writes or moves aside beside it, is reached through
// one descriptor of the data folder, never by its path again: the folder's lock's when this process
// holds it (platform::InstanceLock::confirm: the folder it checked), else the folder opened here
// once, checked as the lock checks it when the run may write (platform::Folders::openTrustedFolder).
// A folder renamed while the game runs is still the one written; whatever is put at its path is
// left alone. The path shows only in what is said.
//
// While the game runs, each save first confirms the folder's lock (platform::InstanceLock::confirm):
// a copy whose lock file was replaced and is now held by another copy stops saving, so two copies
// never write one store. Only then does it make a removed folder or store again (the records in
// memory hold the whole game); a lock taken back from a copy that has ended keeps the store that
// copy left aside and stores this game whole in a new one, whether that copy made a store of its
// own or wrote into this one (its change counter moved on since this run last wrote it). The new
// store is written as "Checkers.sqlite.new" and then renamed over the store, which keeps its name
// until then, so a kill at any step leaves a store at the name; such a file left by a kill is
// never read, and the next one written replaces it. Something put in the folder's place is
// left alone, and nothing is saved while it is there. Each trouble is logged once, naming the
// file, its cause and what follows; a save that fails stays quiet until one writes again, which
// says so. All operations are serialised by the manager's lock.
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


class DataManagerDelegate {
public:
    virtual ~DataManagerDelegate() = default;
    virtual void handleExternalDataChanged() = 0;
};

class DataManager {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kStoreFileName = "Checkers.sqlite";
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
    bool save(const std::shared_ptr<GameState>& state);
    void ensureOpen();
    // Gives a connection this manager's busy wait, and whether a stop ends it.
    void applyBusyWait(platform::Database& db) const;
    void openAtStart();
    // The data folder to reach the store through, checked (see the .cpp).
    platform::OwnedFd checkedFolder(std::string& why) const;
    // The name SQLite and the header readers reach the store by, through the folder's descriptor.
    std::string storeName() const;
    // Whether the folder holds anything (a link included) named `entry`.
    bool hasEntry(const std::string& entry) const;
    std::optional<std::string> notAStore() const;
    std::optional<std::string> deniedStore() const;
    // Opens the store for writing, checked and brought up to date; the kind of failure otherwise.
    platform::Database::Failure tryOpen(std::string& error);
    platform::Database::Failure migrate(platform::Database& db, std::string& error);
    // Renames the store, with its journal and log, to "<store>.<tag>-<time>" (`aside`); why not in
    // `why`. A `replacement` (the name of a whole store beside it) then takes the store's name, and
    // a store stands at the name at every step.
    bool moveStoreAside(const std::string& tag, std::string& aside, std::string& why,
                        const std::string& replacement = {});
    void recoverFromDamage(const std::string& cause);
    void writeAllAnew();
    void openForReading();
    void openSnapshot();
    // After a failed open for writing: may the store be written now? Why not in `error`.
    bool retryWriting(std::string& error);
    bool confirmFolder();
    // Reaches the store through `folder` from now on; whether that is another folder.
    bool useFolder(platform::OwnedFd folder);
    // Keeps the store another copy left aside and stores this copy's whole game in its place;
    // false when that could not be done yet.
    bool takeFolderBack();
    // Writes every record, as new, into a new store named `entry` in the folder.
    bool writeNewStore(const std::string& entry, std::string& error);
    // Remembers which file is at the store path now, the one this run opened (storeFile_).
    void noteStoreFile();
    // Whether the file at the store path is no longer the one this run opened.
    bool storeReplaced() const;
    // Whether the store was written since this run opened it or last wrote it: by another copy.
    bool storeWrittenElsewhere() const;
    void reopenLater();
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
    bool writable_ = false;       // db_ is open for writing and its schema is current
    bool retryWriting_ = false;   // a full disk or a read-only store: each save tries again
    bool unsaved_ = false;        // this run saves nothing
    bool saveFailing_ = false;    // a failed save was reported and none has written since
    bool ending_ = false;         // the save at the end runs
    // What to say once the next write has stored the whole game in a folder or store made again.
    std::optional<std::string> remadeLine_;
    // How another copy left its game in the store, which is still to be kept aside before this
    // copy's game is stored.
    std::optional<std::string> otherCopyStore_;
    std::optional<std::pair<dev_t, ino_t>> storeFile_;  // the file db_ was opened on
    std::optional<uint32_t> storeCounter_;              // its change counter then, or after this run's last write
    double busyWait_ = kBusyWait;
    std::optional<std::string> unkeptHistory_;  // an unreplayable history whose copy is still to be made
    std::vector<std::shared_ptr<GameState>> records_;
    std::weak_ptr<DataManagerDelegate> delegate_;
};
