#pragma once
// Owner of the stored-game database "Checkers.sqlite" in the documents folder: one table per
// entity, each save one transaction, the schema version in PRAGMA user_version.
//
// A damaged or unreadable store never stops the game: it is moved aside under a time-stamped
// name (never deleted) and a fresh store is made; when even that fails the game runs without
// saving. All operations are serialised by the manager's lock.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/GameState.h"

namespace platform {
class Database;
}

class DataManagerDelegate {
public:
    virtual ~DataManagerDelegate() = default;
    virtual void handleExternalDataChanged() = 0;
};

class DataManager {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kStoreFileName = "Checkers.sqlite";

    // The process-wide manager on the data folder (platform::Folders::dataDirectory()).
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

    std::string applicationDocumentsDirectory() const { return folder_; }
    std::string storePath() const { return folder_ + "/" + kStoreFileName; }
    // False while the game runs without saving (no store could be opened or made).
    bool isPersistent();

    void setDelegate(std::weak_ptr<DataManagerDelegate> delegate);
    std::weak_ptr<DataManagerDelegate> delegate() const;

private:
    void ensureOpen();
    bool tryOpen(std::string& error);
    bool migrate(std::string& error);
    void moveStoreAside();
    void recoverFromDamage(const std::string& error);
    bool writeRecords(const std::vector<std::shared_ptr<GameState>>& changed,
                      std::vector<GameStateValues>& written, std::vector<int64_t>& rowIds, std::string& error);

    mutable std::mutex mutex_;
    std::string folder_;
    bool opened_ = false;
    std::unique_ptr<platform::Database> db_;
    std::vector<std::shared_ptr<GameState>> records_;
    std::weak_ptr<DataManagerDelegate> delegate_;
};
