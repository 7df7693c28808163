#pragma once
// Owner of the stored-game database "Checkers.sqlite" in the documents folder: one table per
// entity, each save one transaction, the schema version in PRAGMA user_version.
//
// A damaged store never stops the game: it is moved aside under a time-stamped name (never
// deleted) and a fresh store is made. Trouble that is not the file's fault never sets it aside:
// a store that another program keeps locked is left alone and this run goes unsaved; a full disk
// or a read-only file or folder opens the store for reading, so the game is restored, and every
// save tries again to write. When the data folder is not ours to write (see
// platform::Folders::dataWritable) the store is only read. All operations are serialised by the
// manager's lock.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Database.h"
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
    // whether the store now holds the records as they are in memory.
    bool saveGameState(const std::shared_ptr<GameState>& state);

    // Keeps a stored history that could not be replayed beside the store, as
    // "Checkers.unreplayable-<time>.txt", before a fresh game replaces it; the file's path, or
    // nullopt when this run writes nothing or the file cannot be written.
    std::optional<std::string> keepUnreplayableHistory(const std::string& moves);

    std::string applicationDocumentsDirectory() const { return folder_; }
    std::string storePath() const { return folder_ + "/" + kStoreFileName; }
    // False while the game runs without saving (no store could be opened or made).
    bool isPersistent();

    void setDelegate(std::weak_ptr<DataManagerDelegate> delegate);
    std::weak_ptr<DataManagerDelegate> delegate() const;

private:
    void ensureOpen();
    // Opens the store for writing, checked and brought up to date; the kind of failure otherwise.
    platform::Database::Failure tryOpen(std::string& error);
    platform::Database::Failure migrate(std::string& error);
    bool moveStoreAside();
    void recoverFromDamage(const std::string& error);
    void openForReading();
    // After a failed open for writing: may the store be written now?
    bool retryWriting();
    void runUnsaved();
    std::string selectList();
    bool writeRecords(const std::vector<std::shared_ptr<GameState>>& changed,
                      std::vector<GameStateValues>& written, std::vector<int64_t>& rowIds, std::string& error);

    mutable std::mutex mutex_;
    std::string folder_;
    bool opened_ = false;
    std::unique_ptr<platform::Database> db_;
    bool writable_ = false;       // db_ is open for writing and its schema is current
    bool retryWriting_ = false;   // a full disk or a read-only store: each save tries again
    bool unsaved_ = false;        // this run saves nothing
    std::vector<std::shared_ptr<GameState>> records_;
    std::weak_ptr<DataManagerDelegate> delegate_;
};
