#include "services/DataManager.h"

#include <cstdio>

#include "platform/data/Database.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

namespace {

struct Column {
    const char* name;
    const char* type;
};

// The record's attributes in the model's order; the SQL below lists them in the same order.
const Column kColumns[] = {
    {"gameMode", "INTEGER"},       {"snapshotDate", "REAL"},      {"player1Color", "INTEGER"},
    {"startPlayer", "INTEGER"},    {"gameStartedAndEnded", "INTEGER"}, {"moves", "TEXT"},
    {"difficulty", "INTEGER"},     {"difficultyMode", "INTEGER"}, {"turnPlayer", "INTEGER"},
    {"gameState", "INTEGER"},      {"gameResult", "INTEGER"},     {"initialDuration", "REAL"},
    {"initialDuration1", "REAL"},  {"initialDuration2", "REAL"},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

std::string columnList() {
    std::string list;
    for (const auto& c : kColumns) list += std::string(list.empty() ? "" : ", ") + c.name;
    return list;
}

std::string placeholders(int first) {
    std::string list;
    for (int i = 0; i < kColumnCount; ++i) list += (i ? ", ?" : "?") + std::to_string(first + i);
    return list;
}

// Binds the 14 attributes to parameters first .. first + 13.
bool bindValues(platform::Statement& s, const GameStateValues& v, int first) {
    int i = first;
    return s.bind(i++, v.gameMode) && s.bind(i++, v.snapshotDate) && s.bind(i++, v.player1Color) &&
           s.bind(i++, v.startPlayer) && s.bind(i++, v.gameStartedAndEnded) && s.bind(i++, v.moves) &&
           s.bind(i++, v.difficulty) && s.bind(i++, v.difficultyMode) && s.bind(i++, v.turnPlayer) &&
           s.bind(i++, v.gameState) && s.bind(i++, v.gameResult) && s.bind(i++, v.initialDuration) &&
           s.bind(i++, v.initialDuration1) && s.bind(i++, v.initialDuration2);
}

// Reads the 14 attributes from columns first .. first + 13.
GameStateValues readValues(const platform::Statement& s, int first) {
    GameStateValues v;
    int i = first;
    v.gameMode = s.optionalInt64At(i++);
    v.snapshotDate = s.optionalDoubleAt(i++);
    v.player1Color = s.optionalInt64At(i++);
    v.startPlayer = s.optionalInt64At(i++);
    if (auto ended = s.optionalInt64At(i++)) v.gameStartedAndEnded = *ended != 0;
    v.moves = s.optionalTextAt(i++);
    v.difficulty = s.optionalInt64At(i++);
    v.difficultyMode = s.optionalInt64At(i++);
    v.turnPlayer = s.optionalInt64At(i++);
    v.gameState = s.optionalInt64At(i++);
    v.gameResult = s.optionalInt64At(i++);
    v.initialDuration = s.optionalDoubleAt(i++);
    v.initialDuration1 = s.optionalDoubleAt(i++);
    v.initialDuration2 = s.optionalDoubleAt(i++);
    return v;
}

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<DataManager>& sharedManager() {
    static std::shared_ptr<DataManager> m;
    return m;
}

}  // namespace

std::shared_ptr<DataManager> DataManager::instance() {
    std::lock_guard lock(instanceMutex());
    auto& m = sharedManager();
    if (!m) m = std::make_shared<DataManager>(platform::Folders::dataDirectory());
    return m;
}

void DataManager::resetInstance() {
    std::lock_guard lock(instanceMutex());
    sharedManager().reset();
}

DataManager::DataManager(std::string documentsDirectory) : folder_(std::move(documentsDirectory)) {}

DataManager::~DataManager() = default;

void DataManager::ensureOpen() {
    if (opened_) return;
    opened_ = true;
    if (!platform::Folders::ensureDirectory(folder_)) {
        platform::Log("Unresolved error: the documents folder cannot be made; the game is not saved");
        return;
    }
    std::string error;
    if (tryOpen(error)) return;
    recoverFromDamage(error);
}

// Moves the unusable store aside and starts a fresh one; without one the game is not saved.
void DataManager::recoverFromDamage(const std::string& error) {
    platform::Log("Unresolved error " + error + ", the store is moved aside and a new one made");
    db_.reset();
    moveStoreAside();
    for (auto& record : records_) {
        std::lock_guard lock(record->mutex_);
        record->rowId_.reset();
        record->changed_ = true;
    }
    std::string again;
    if (!tryOpen(again)) {
        platform::Log("Unresolved error " + again + ", the game is not saved");
        db_.reset();
    }
}

bool DataManager::tryOpen(std::string& error) {
    db_ = platform::Database::open(storePath(), true, &error);
    if (!db_) return false;
    if (!db_->isIntact()) {
        error = "store damaged: " + db_->lastError();
        db_.reset();
        return false;
    }
    if (!migrate(error)) {
        db_.reset();
        return false;
    }
    return true;
}

// Brings a store of any older version up to date by adding the attributes it lacks, keeping
// every stored value; a store that is already current is left untouched (so a read-only file
// still loads).
bool DataManager::migrate(std::string& error) {
    int version = db_->userVersion();
    if (version < 0) {
        error = db_->lastError();
        return false;
    }
    auto exists = db_->prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'GameState'");
    if (!exists) {
        error = db_->lastError();
        return false;
    }
    std::vector<std::string> changes;
    if (exists->step() != platform::Statement::Step::Row) {
        std::string create = "CREATE TABLE GameState (id INTEGER PRIMARY KEY";
        for (const auto& c : kColumns) create += std::string(", ") + c.name + " " + c.type;
        changes.push_back(create + ")");
    } else {
        for (const auto& c : kColumns) {
            if (!db_->hasColumn("GameState", c.name)) {
                changes.push_back(std::string("ALTER TABLE GameState ADD COLUMN ") + c.name + " " + c.type);
            }
        }
    }
    if (changes.empty() && version >= kSchemaVersion) return true;
    platform::Transaction tx(*db_);
    bool ok = tx.active();
    for (const auto& sql : changes) ok = ok && db_->execute(sql);
    if (ok && version < kSchemaVersion) ok = db_->setUserVersion(kSchemaVersion);
    ok = ok && tx.commit();
    if (!ok) error = db_->lastError();
    return ok;
}

void DataManager::moveStoreAside() {
    std::string path = storePath();
    std::string aside = platform::Folders::asideName(path, "damaged");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::string from = path + suffix;
        if (!platform::Folders::fileExists(from)) continue;
        if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0) {
            platform::Log("Damaged store cannot be moved aside");
        }
    }
}

bool DataManager::isPersistent() {
    std::lock_guard lock(mutex_);
    ensureOpen();
    return db_ != nullptr;
}

std::shared_ptr<GameState> DataManager::loadGameState() {
    std::lock_guard lock(mutex_);
    ensureOpen();
    if (!db_) return nullptr;
    auto select = db_->prepare("SELECT rowid, " + columnList() + " FROM GameState ORDER BY rowid LIMIT 1");
    auto step = select ? select->step() : platform::Statement::Step::Error;
    if (step == platform::Statement::Step::Error) {
        // A store that cannot be read would otherwise gain a second record beside the unreadable
        // one at the next save: set it aside instead.
        recoverFromDamage(db_->lastError());
        return nullptr;
    }
    if (step == platform::Statement::Step::Done) return nullptr;
    int64_t rowId = select->int64At(0);
    for (auto& record : records_) {
        std::lock_guard recordLock(record->mutex_);
        if (record->rowId_ == rowId) return record;
    }
    auto record = std::make_shared<GameState>();
    record->values_ = readValues(*select, 1);
    record->rowId_ = rowId;
    record->changed_ = false;
    records_.push_back(record);
    return record;
}

std::shared_ptr<GameState> DataManager::createGameState() {
    std::lock_guard lock(mutex_);
    auto record = std::make_shared<GameState>();
    records_.push_back(record);
    return record;
}

bool DataManager::writeRecords(const std::vector<std::shared_ptr<GameState>>& changed,
                               std::vector<GameStateValues>& written, std::vector<int64_t>& rowIds,
                               std::string& error) {
    // The reason is taken before the transaction's rollback replaces it.
    auto fail = [&] {
        error = db_->lastError();
        return false;
    };
    platform::Transaction tx(*db_);
    if (!tx.active()) return fail();
    auto insert = db_->prepare("INSERT INTO GameState (" + columnList() + ") VALUES (" + placeholders(1) + ")");
    auto update = db_->prepare("UPDATE GameState SET (" + columnList() + ") = (" + placeholders(1) +
                               ") WHERE rowid = ?" + std::to_string(kColumnCount + 1));
    if (!insert || !update) return fail();
    for (const auto& record : changed) {
        std::optional<int64_t> rowId;
        {
            std::lock_guard recordLock(record->mutex_);
            written.push_back(record->values_);
            rowId = record->rowId_;
        }
        if (rowId) {
            update->reset();
            if (!bindValues(*update, written.back(), 1) || !update->bind(kColumnCount + 1, *rowId) || !update->run()) {
                return fail();
            }
            // A row removed behind our back is written anew.
            if (db_->changes() == 0) rowId.reset();
        }
        if (!rowId) {
            insert->reset();
            if (!bindValues(*insert, written.back(), 1) || !insert->run()) return fail();
            rowId = db_->lastInsertRowId();
        }
        rowIds.push_back(*rowId);
    }
    return tx.commit() || fail();
}

bool DataManager::saveGameState(const std::shared_ptr<GameState>& state) {
    std::lock_guard lock(mutex_);
    ensureOpen();
    std::vector<std::shared_ptr<GameState>> changed;
    for (const auto& record : records_) {
        if (record->hasChanges()) changed.push_back(record);
    }
    if (changed.empty()) return true;
    if (state) state->setSnapshotDate(platform::Clock::current()->wallTime());
    if (!db_) {
        platform::Log("Database error: no store is open, the game is not saved");
        return false;
    }
    std::vector<GameStateValues> written;
    std::vector<int64_t> rowIds;
    std::string error;
    if (!writeRecords(changed, written, rowIds, error)) {
        // The records keep their changes, so the next save writes them again.
        platform::Log("Database error " + error + ", the game is not saved");
        return false;
    }
    for (size_t i = 0; i < changed.size(); ++i) {
        std::lock_guard recordLock(changed[i]->mutex_);
        changed[i]->rowId_ = rowIds[i];
        // A change made on another thread while the transaction ran is still to be written.
        if (changed[i]->values_ == written[i]) changed[i]->changed_ = false;
    }
    return true;
}

void DataManager::setDelegate(std::weak_ptr<DataManagerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::weak_ptr<DataManagerDelegate> DataManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}
