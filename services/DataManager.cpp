#include "services/DataManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/data/Database.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"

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

// The attributes for a SELECT from `db` as it is: a store opened for reading keeps its older
// schema, whose missing attributes read as absent.
std::string columnsIn(platform::Database& db) {
    std::string list;
    for (const auto& c : kColumns) {
        list += list.empty() ? "" : ", ";
        list += db.hasColumn("GameState", c.name) ? c.name : "NULL";
    }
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

// Why a database is set aside though SQLite reads it well.
constexpr const char* kForeignDatabase = "it holds other tables and no GameState";

// The start of the line that tells of `what` left at `path`, the new store's name, by a run that
// ended half-way through a save; the rest says where it is.
std::string leftByARun(const std::string& path, const std::string& what = "A whole stored game") {
    return what + " was left at " + path + " by a run of the game that ended half-way through a save; ";
}

// How long the words at the end of a failed save wait to read the stored game they speak of.
constexpr double kGlanceWait = 0.25;

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<DataManager>& sharedManager() {
    static std::shared_ptr<DataManager> m;
    return m;
}

// The text with its first letter made a capital, to begin a line with.
std::string sentence(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

void DataManager::setStoreStepHookForTesting(std::function<void()> hook) {
    StoreFiles::setStepHookForTesting(std::move(hook));
}

std::shared_ptr<DataManager> DataManager::instance() {
    std::lock_guard lock(instanceMutex());
    auto& m = sharedManager();
    // Without a data folder (no home folder) there is no store at all: the game runs unsaved.
    if (!m && !platform::Folders::dataDirectory().empty()) m = std::make_shared<DataManager>(platform::Folders::dataDirectory());
    return m;
}

void DataManager::resetInstance() {
    std::lock_guard lock(instanceMutex());
    sharedManager().reset();
}

DataManager::DataManager(std::string documentsDirectory) : folder_(std::move(documentsDirectory)) {}

DataManager::~DataManager() = default;

using Failure = platform::Database::Failure;

std::string DataManager::storeName() const {
    return platform::Folders::throughDescriptor(folderFd_.get(), kStoreFileName);
}

void DataManager::ensureOpen() {
    if (opened_) return;
    opened_ = true;
    // Another program may hold the store for a while just as the game starts (a backup, a sync):
    // the stored game is worth a longer wait then than a single save is later.
    busyWait_ = kStartBusyWait;
    openAtStart();
    busyWait_ = kBusyWait;
    if (db_) applyBusyWait(*db_);
}

void DataManager::applyBusyWait(platform::Database& db) const {
    db.setBusyTimeout(busyWait_);
    // A stop during the run ends a wait at once, so that it is not kept waiting; the save at the
    // end waits as long as any save does, or the last moves would be lost to a moment's lock.
    db.setStopEndsBusyWait(!ending_);
}

// The folder's lock has checked the folder when this process holds it; otherwise a run that may
// write checks it here as the lock would (and makes it when absent), and one that only reads
// opens it as it is. Empty, with the reason in `why`, when a run that may write has no folder it
// can trust.
platform::OwnedFd DataManager::checkedFolder(std::string& why) const {
    auto lock = platform::InstanceLock::confirm(folder_);
    if (lock.folder) return std::move(lock.folder);
    if (platform::Folders::dataWritable()) return platform::Folders::openTrustedFolder(folder_, true, why);
    return platform::OwnedFd(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The folder as it lists the store's name and what lies beside it, told against the store this
// copy holds: its file, and (while the connection is open on it) whether another connection has
// committed to it since. Reading the data version rolls back a journal that a writer killed
// half-way left in this copy's own file.
DataManager::Found DataManager::whatTheNameHolds() {
    const auto look = files().look();
    switch (look.kind) {
        case StoreFiles::Look::Nothing:
            return {Found::Nothing};
        case StoreFiles::Look::NotOwn:
            return {Found::NotOwn, look.entry, look.why};
        case StoreFiles::Look::NotAFile:
            return {Found::NotAFile, look.entry, look.why};
        case StoreFiles::Look::CannotLook:
            return {Found::CannotTell, look.entry, look.why};
        case StoreFiles::Look::OwnFile:
            break;
    }
    if (!held_ || held_->file != look.file) return {Found::AnotherFile};
    if (!db_ || !held_->dataVersion) return {Found::TheHeldStore};
    if (!db_->isAtItsName()) return {Found::AnotherFile};
    const auto version = db_->dataVersion();
    // A file that SQLite no longer reads as a database was written over in place.
    if (!version && db_->lastFailure() == Failure::Damaged) return {Found::WrittenElsewhere};
    if (!version) return {Found::CannotTell, kStoreFileName, db_->lastError()};
    return {*version == *held_->dataVersion ? Found::TheHeldStore : Found::WrittenElsewhere};
}

void DataManager::openAtStart() {
    std::string why;
    folderFd_ = checkedFolder(why);
    if (!folderFd_) {
        // A run that only reads and finds no folder has no stored game to read.
        if (platform::Folders::dataWritable()) {
            platform::Log("Unresolved error: the data folder " + folder_ + " " + why +
                          "; the game is not saved");
        }
        unsaved_ = true;
        return;
    }
    // A folder this user cannot enter hides whatever it holds: the stored game looks absent.
    // The one line for this cause: the folder's lock leaves it to this one (InstanceLock::Attempt).
    if (const auto hidden = platform::Folders::whyNotEntered(folderFd_.get())) {
        platform::Log("Unresolved error: the stored game cannot be read, as the data folder " + folder_ +
                      " cannot be read (" + *hidden + "); a new game is shown, and nothing is saved this run");
        runUnsaved();
        return;
    }
    if (platform::Folders::dataWritable() && !settleNewStore(true, why)) {
        platform::Log(files().pathOf(StoreFiles::kNewStoreName) + ", left by a run of the game that ended " +
                      "half-way through a save, cannot be looked at or kept aside now (" + why +
                      "); it is left as it is");
    }
    Found found = whatTheNameHolds();
    if (!usableAtStart(found)) return;
    if (found.kind != Found::Nothing && storeIsNewer()) {
        platform::Log("The stored game belongs to a newer version of the game and is kept as it is; this run does "
                      "not save");
        openSnapshot();
        unsaved_ = true;
        return;
    }
    if (!platform::Folders::dataWritable()) {
        readAsItIs(found.kind == Found::Nothing);
        unsaved_ = true;
        return;
    }
    std::string error;
    switch (tryOpen(error)) {
        case Failure::None:
            return;
        case Failure::Damaged:
            recoverFromDamage(error);
            return;
        case Failure::Busy:
            // A program asked to stop gives up the wait, which says nothing about the store.
            if (!platform::stopRequested()) {
                platform::Log("Unresolved error: the stored game " + storePath() + " is in use by another program (" +
                              error + "); it is left as it is, and the game is not saved this time");
            }
            runUnsaved();
            return;
        case Failure::Unwritable:
            platform::Log("The stored game " + storePath() + " cannot be written now (" + error +
                          "); it is read as it is, and each save tries again");
            openForReading();
            retryWriting_ = true;
            saveFailing_ = true;  // that line is the failure's report; the first save that writes says so
            return;
    }
}

// What the name holds as the game starts, made fit to be opened where the run may: an entry that
// is not this user's own is moved aside, or, in a run that only reads, keeps the stored game from
// being read. Anything else there that is not a store this user can read is left as it is, and the
// run goes unsaved. Whether a store (or nothing, where one is made) can be opened now; what cannot
// is said in one line.
bool DataManager::usableAtStart(Found& found) {
    if (found.kind == Found::NotOwn) {
        if (!platform::Folders::dataWritable()) {
            platform::Log(found.entry == kStoreFileName
                              ? "The stored game " + storePath() + " is not this user's own (" + found.why +
                                    "); it is not read, a new game is shown, and it is left as it is"
                              : "The stored game " + storePath() + " is not read: beside it, " +
                                    files().pathOf(found.entry) + " is not this user's own (" + found.why +
                                    "); a new game is shown, and both are left as they are");
            unsaved_ = true;
            return false;
        }
        std::string told;
        std::string why;
        if (!keepNotOwnAside(found, told, why)) {
            platform::Log("Unresolved error: " + told + "; it is left as it is, and the game runs without saving");
            runUnsaved();
            return false;
        }
        platform::Log(sentence(told) + (found.entry == kStoreFileName ? ", and a new store is made for this game" : ""));
        found = whatTheNameHolds();
    }
    switch (found.kind) {
        case Found::NotOwn:
        case Found::NotAFile:
        case Found::CannotTell:
            platform::Log("Unresolved error: " + storePath() + " is not a stored game (" +
                          files().pathOf(found.entry) + (found.kind == Found::CannotTell ? ": " : " is ") +
                          found.why + "); it is left as it is and the game is not saved");
            runUnsaved();
            return false;
        default:
            break;
    }
    if (found.kind != Found::Nothing &&
        ::faccessat(folderFd_.get(), kStoreFileName, R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        platform::Log("Unresolved error: the stored game " + storePath() + " cannot be read (" + std::strerror(errno) +
                      "); it is kept as it is, and the game runs without saving");
        runUnsaved();
        return false;
    }
    return true;
}

bool DataManager::storeIsNewer() const {
    auto db = platform::Database::open(storeName(), false);
    return db && db->headerUserVersion().value_or(0) > kSchemaVersion;
}

// An entry of the store's that is not this user's own is moved aside as it is, a link as the link:
// the store's own entry with everything beside it, or one beside the store alone. The words that
// tell of it in `told`; why it could not be moved in `why`.
bool DataManager::keepNotOwnAside(const Found& found, std::string& told, std::string& why) {
    const bool store = found.entry == kStoreFileName;
    if (store) startAnew();  // the connection may be on a file beside it
    const std::string what = store ? "the stored game " + storePath()
                                   : "beside the stored game, " + files().pathOf(found.entry);
    std::string aside;
    if (!files().moveAside(found.entry, "foreign", aside, why)) {
        told = what + " is not this user's own (" + found.why + ") and cannot be moved aside (" + why + ")";
        return false;
    }
    told = what + " is not this user's own (" + found.why + "); it is moved aside to " + aside + " unread";
    return true;
}

void DataManager::runUnsaved() {
    db_.reset();
    writable_ = false;
    retryWriting_ = false;
    unsaved_ = true;
}

// Opens an existing store to read it as it is: the game is restored though it cannot be saved
// now. A run that may write the folder opens it for writing when the file allows, so that a
// journal left by a write that failed half-way is rolled back rather than blocking the read;
// otherwise a copy is read, which leaves the folder as it was.
void DataManager::openForReading() {
    db_.reset();
    writable_ = false;
    if (files().look().kind != StoreFiles::Look::OwnFile) return;
    if (platform::Folders::dataWritable()) {
        db_ = platform::Database::open(storeName(), false);
        if (db_) applyBusyWait(*db_);
        if (db_ && db_->checkIntegrity() == Failure::None) {
            noteHeld(db_.get());
            return;
        }
    }
    openSnapshot();
}

// Reads a copy of the store (or of what is at `entry`, a store of this user's), touching neither
// the file nor anything beside it. No connection of this manager's is open on the file meanwhile
// (see Database::openSnapshot).
void DataManager::openSnapshot(const std::string& entry) {
    db_.reset();
    writable_ = false;
    const bool ownStore =
        entry == kStoreFileName ? files().look().kind == StoreFiles::Look::OwnFile : files().isOwnFile(entry);
    if (!ownStore) return;
    noteHeld(nullptr);
    std::string error;
    Failure failure = Failure::None;
    db_ = platform::Database::openSnapshot(platform::Folders::throughDescriptor(folderFd_.get(), entry),
                                           kLargestStore, &error, &failure);
    if (db_) failure = db_->checkIntegrity(&error);
    if (failure != Failure::None) {
        db_.reset();
        // A run asked to stop gave the copy up: nothing to say about the store.
        if (platform::stopRequested()) return;
        const std::string path = files().pathOf(entry);
        if (error.starts_with("$TMPDIR")) {
            platform::Log(error + "; a new game is shown, and the stored game " + path + " is left as it is");
        } else {
            platform::Log("The stored game " + path + " cannot be read (" + error +
                          "); a new game is shown, and the stored game is left as it is");
        }
    }
}

bool DataManager::retryWriting(std::string& error) {
    if (writable_) return true;
    if (!retryWriting_) {
        error = "no store is open";
        return false;
    }
    if (tryOpen(error) == Failure::None) return true;
    openForReading();
    return false;
}

// A run that only reads changes nothing, what a run left under the new store's name included (see
// settleNewStore): where the store's name holds nothing, a game there is the one shown, as the next
// run that saves puts it at the name; beside a store, one line says where it is.
void DataManager::readAsItIs(bool nothingAtTheName) {
    std::string cause;
    const std::string left = files().pathOf(StoreFiles::kNewStoreName);
    switch (whatWasLeftNew(true, cause)) {
        case LeftNew::WholeGame:
            if (nothingAtTheName) {
                openSnapshot(StoreFiles::kNewStoreName);
                return;
            }
            platform::Log(leftByARun(left) + "this run only reads, so it is left there");
            break;
        case LeftNew::Damaged:
            platform::Log(leftByARun(left, "A damaged stored game (" + cause + ")") + "this run only reads, so it is "
                          "left there");
            break;
        case LeftNew::Nothing:
        case LeftNew::Leftovers:
        case LeftNew::CannotNow:
            break;
    }
    openSnapshot();
}

// The one way a store that is damaged, or a database that is no store, leaves the name: kept aside
// whole as "damaged-<time>" with its companions, never deleted, while this copy's game is stored
// anew. The aside's path in `aside`; why it could not be moved in `why`.
bool DataManager::keepDamagedAside(std::string& aside, std::string& why) {
    startAnew();  // the connection may be on the file that goes
    return files().moveAside(kStoreFileName, "damaged", aside, why);
}

// At start: the damaged store is kept aside and a fresh one made; without one the game is not saved.
void DataManager::recoverFromDamage(const std::string& cause) {
    const std::string damaged = cause == kForeignDatabase
                                    ? "file " + storePath() + " is not a stored game (" + cause + ")"
                                    : "stored game " + storePath() + " is damaged (" + cause + ")";
    std::string aside;
    std::string why;
    if (!keepDamagedAside(aside, why)) {
        platform::Log("Unresolved error: the " + damaged + " and cannot be moved aside (" + why +
                      "); it is left as it is, and the game runs without saving");
        runUnsaved();
        return;
    }
    std::string again;
    if (tryOpen(again) != Failure::None) {
        platform::Log("Unresolved error: the " + damaged + "; it is moved aside to " + aside +
                      ", and no new store can be made (" + again + "), so the game runs without saving");
        runUnsaved();
        return;
    }
    platform::Log("The " + damaged + "; it is moved aside to " + aside +
                  ", and a new store is made for this game");
}

// Every record is written whole, as new, by the next save: the file that held them has gone.
void DataManager::writeAllAnew() {
    for (auto& record : records_) {
        std::lock_guard lock(record->mutex_);
        record->rowId_.reset();
        record->changed_ = true;
    }
}

// The store is opened with no link followed (the name was looked at: a link there is moved aside
// first), turned back from write-ahead mode, checked and brought up to date; from then on the file
// it opened is the one this copy holds.
Failure DataManager::tryOpen(std::string& error) {
    writable_ = false;
    Failure failure = Failure::None;
    auto db = platform::Database::open(storeName(), true, &error, &failure);
    if (!db) return failure;
    applyBusyWait(*db);
    if (db->isReadOnly()) {
        error = "attempt to write a readonly database";
        return Failure::Unwritable;
    }
    failure = db->leaveWriteAheadMode(&error);
    if (failure == Failure::None) failure = db->checkIntegrity(&error);
    if (failure != Failure::None) return failure;
    failure = migrate(*db, error);
    if (failure != Failure::None) return failure;
    db_ = std::move(db);
    writable_ = true;
    noteHeld(db_.get());  // after the open, which makes the file when it is absent
    return Failure::None;
}

// Brings a store of any older version up to date by adding the attributes it lacks, keeping
// every stored value; a store that is already current is left untouched (so a read-only file
// still loads).
Failure DataManager::migrate(platform::Database& db, std::string& error) {
    // The reason and its kind are taken before a rollback replaces them.
    auto fail = [&] {
        error = db.lastError();
        return db.lastFailure();
    };
    int version = db.userVersion();
    if (version < 0) return fail();
    auto exists = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'GameState'");
    if (!exists) return fail();
    std::vector<std::string> changes;
    if (exists->step() != platform::Statement::Step::Row) {
        // A database of other tables is some other program's (or was planted here as a link to
        // one): it is never written, and is set aside like a damaged store.
        auto others = db.prepare("SELECT 1 FROM sqlite_master WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'");
        if (!others) return fail();
        auto step = others->step();
        if (step == platform::Statement::Step::Error) return fail();
        if (step == platform::Statement::Step::Row) {
            error = kForeignDatabase;
            return Failure::Damaged;
        }
        std::string create = "CREATE TABLE GameState (id INTEGER PRIMARY KEY";
        for (const auto& c : kColumns) create += std::string(", ") + c.name + " " + c.type;
        changes.push_back(create + ")");
    } else {
        for (const auto& c : kColumns) {
            if (!db.hasColumn("GameState", c.name)) {
                changes.push_back(std::string("ALTER TABLE GameState ADD COLUMN ") + c.name + " " + c.type);
            }
        }
    }
    if (changes.empty() && version >= kSchemaVersion) return Failure::None;
    platform::Transaction tx(db);
    bool ok = tx.active();
    for (const auto& sql : changes) ok = ok && db.execute(sql);
    if (ok && version < kSchemaVersion) ok = db.setUserVersion(kSchemaVersion);
    ok = ok && tx.commit();
    return ok ? Failure::None : fail();
}

std::string DataManager::selectList() { return writable_ ? columnList() : columnsIn(*db_); }

bool DataManager::isPersistent() {
    std::lock_guard lock(mutex_);
    ensureOpen();
    return !unsaved_ && (writable_ || retryWriting_);
}

std::shared_ptr<GameState> DataManager::loadGameState() {
    std::lock_guard lock(mutex_);
    ensureOpen();
    if (!db_) return nullptr;
    // A store read as it is may be new and still empty.
    if (!writable_ && !db_->hasColumn("GameState", "moves")) return nullptr;
    auto select = db_->prepare("SELECT rowid, " + selectList() + " FROM GameState ORDER BY rowid LIMIT 1");
    auto step = select ? select->step() : platform::Statement::Step::Error;
    if (step == platform::Statement::Step::Error) {
        // A store that cannot be read would otherwise gain a second record beside the unreadable
        // one at the next save: set it aside when it is damaged, else write nothing this run.
        Failure failure = db_->lastFailure();
        if (failure == Failure::Damaged && !unsaved_) {
            recoverFromDamage(db_->lastError());
        } else {
            platform::Log("Unresolved error: the stored game " + storePath() + " cannot be read (" + db_->lastError() +
                          "); it is left as it is, a new game is shown, and the game is not saved this time");
            runUnsaved();
        }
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
    if (record == records_.front()) lastStored_ = lineOf(record->values_);
    return record;
}

std::shared_ptr<GameState> DataManager::createGameState() {
    std::lock_guard lock(mutex_);
    auto record = std::make_shared<GameState>();
    records_.push_back(record);
    return record;
}

bool DataManager::writeRecords(platform::Database& db, const std::vector<std::shared_ptr<GameState>>& changed,
                               std::vector<GameStateValues>& written, std::vector<int64_t>& rowIds,
                               std::string& error, Failure& failure) {
    // The reason is taken before the transaction's rollback replaces it.
    auto fail = [&] {
        error = db.lastError();
        failure = db.lastFailure();
        return false;
    };
    platform::Transaction tx(db);
    if (!tx.active()) return fail();
    if (replaceRecords_ && !db.execute("DELETE FROM GameState")) return fail();
    auto insert = db.prepare("INSERT INTO GameState (" + columnList() + ") VALUES (" + placeholders(1) + ")");
    auto update = db.prepare("UPDATE GameState SET (" + columnList() + ") = (" + placeholders(1) +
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
            if (db.changes() == 0) rowId.reset();
        }
        if (!rowId) {
            insert->reset();
            if (!bindValues(*insert, written.back(), 1) || !insert->run()) return fail();
            rowId = db.lastInsertRowId();
        }
        rowIds.push_back(*rowId);
    }
    return tx.commit() || fail();
}

bool DataManager::saveGameState(const std::shared_ptr<GameState>& state) {
    std::lock_guard lock(mutex_);
    return save(state);
}

bool DataManager::saveGameStateAtEnd(const std::shared_ptr<GameState>& state) {
    std::lock_guard lock(mutex_);
    ending_ = true;
    if (db_) applyBusyWait(*db_);
    const bool saved = save(state);
    ending_ = false;
    if (db_) applyBusyWait(*db_);
    return saved;
}

bool DataManager::save(const std::shared_ptr<GameState>& state) {
    ensureOpen();
    if (!hasChanges()) return true;
    if (state) state->setSnapshotDate(platform::Clock::current()->wallTime());
    // The run said once, when it began or stopped saving, that it does not save.
    if (unsaved_) return false;
    if (!confirmStore()) return false;
    if (unkeptHistory_) {
        auto path = writeHistoryCopy(*unkeptHistory_);
        if (!path) {
            reportSaveFailure("the stored history that could not be replayed cannot be kept beside the store " +
                                  storePath() + " yet, so the game is not saved over it",
                              "each later save tries again");
            return false;
        }
        platform::Log("Stored game could not be replayed; its history is kept in " + *path);
        unkeptHistory_.reset();
    }
    std::vector<GameStateValues> written;
    std::vector<int64_t> rowIds;
    std::string error;
    Failure failure = Failure::None;
    const auto changed = changedRecords();
    if (!retryWriting(error) || !writeRecords(*db_, changed, written, rowIds, error, failure)) {
        // The records keep their changes, so the next save writes them again; a store that turned
        // unwritable (its file or folder protected, its disk full) is opened anew by that save.
        if (failure == Failure::Unwritable) {
            writable_ = false;
            retryWriting_ = true;
        }
        reportSaveFailure("the stored game " + storePath() + " cannot be written (" + error + ")");
        return false;
    }
    noteWritten(changed, written, rowIds);
    otherCopy_ = false;
    leftToOtherCopy_ = false;
    // The store at the name holds the whole game now.
    dropOwnLeftNew();
    // Only a save that has written may say so: a full disk still opens the store.
    if (remadeLine_) {
        platform::Log(*std::exchange(remadeLine_, std::nullopt));
        saveFailing_ = false;
    } else if (std::exchange(saveFailing_, false)) {
        platform::Log("The stored game " + storePath() + " can be written again; the whole game is stored");
    }
    return true;
}

void DataManager::noteWritten(const std::vector<std::shared_ptr<GameState>>& changed,
                              const std::vector<GameStateValues>& written, const std::vector<int64_t>& rowIds) {
    replaceRecords_ = false;
    for (size_t i = 0; i < changed.size(); ++i) {
        std::lock_guard recordLock(changed[i]->mutex_);
        changed[i]->rowId_ = rowIds[i];
        // A change made on another thread while the transaction ran is still to be written.
        if (changed[i]->values_ == written[i]) changed[i]->changed_ = false;
        if (changed[i] == records_.front()) lastStored_ = lineOf(written[i]);
    }
}

bool DataManager::hasChanges() const {
    return std::any_of(records_.begin(), records_.end(), [](const auto& record) { return record->hasChanges(); });
}

std::vector<std::shared_ptr<GameState>> DataManager::changedRecords() const {
    std::vector<std::shared_ptr<GameState>> changed;
    for (const auto& record : records_) {
        if (record->hasChanges()) changed.push_back(record);
    }
    return changed;
}

// A save that fails says so once; the saves after it stay quiet until one writes again. The save
// at the end always says so, as no save follows it; an ordinary save that fails once a stop was
// asked for (its wait for the store cut short) leaves the saying to that save.
void DataManager::reportSaveFailure(const std::string& trouble, const std::string& retried) {
    if (ending_) {
        // Only moves the stored game lacks are lost: a clock that ran on, or a setting, is no move.
        const bool movesLost = holdsMovesBeyond(thisGame(), readStoredGame(kGlanceWait));
        platform::Log("Database error: " + trouble + "; " +
                      (movesLost ? "the program is ending, so the last moves are not stored and are lost"
                                 : "the program is ending without storing the game's last changes, but no move is "
                                   "lost: the stored game holds every one"));
        saveFailing_ = true;
        return;
    }
    if (platform::stopRequested()) return;
    if (!std::exchange(saveFailing_, true)) platform::Log("Database error: " + trouble + "; " + retried);
}

// Before each write: what became of the folder and its lock, and then what the store's name holds
// now, against the store this copy wrote. Only the store this copy holds, as it left it, is
// written; nothing there means a new store; anything else is kept aside first (keepAside). What is
// said is said once the whole game is written, so it never tells of a store that was not.
bool DataManager::confirmStore() {
    bool gone = false;
    bool retaken = false;
    if (!confirmFolder(gone, retaken)) return false;
    otherCopy_ = otherCopy_ || retaken;
    const Found found = whatTheNameHolds();
    switch (found.kind) {
        case Found::TheHeldStore:
            return true;
        case Found::Nothing:
            if (gone || held_) {
                remadeLine_ = (gone ? "The data folder " + folder_ : "The stored game " + storePath()) +
                              " was removed while the game ran; it is made again and the whole game is stored in it";
            }
            startAnew();
            return true;
        case Found::NotAFile:
            // It may be the user's own: never removed, and each save looks again.
            reportSaveFailure(files().pathOf(found.entry) + " is " + found.why + ", which is left as it is");
            return false;
        case Found::CannotTell:
            reportSaveFailure("the stored game " + storePath() + " cannot be written (" + found.why + ")");
            return false;
        case Found::NotOwn:
        case Found::AnotherFile:
        case Found::WrittenElsewhere:
            return keepAside(found, otherCopy_);
    }
    return false;
}

// While the game runs, its folder may be removed (by hand, by a clean-up tool) and its lock file
// with it or alone, which lets another copy start on the folder. This finds out what became of the
// folder, then whose it is, and makes a removed folder again. The folder is the one that was
// checked, wherever it was renamed: the path tells only what took the place of a folder that was
// removed, and where one is made again.
bool DataManager::confirmFolder(bool& gone, bool& retaken) {
    struct stat st {};
    const bool listed = ::lstat(folder_.c_str(), &st) == 0;
    const bool nothingThere = !listed && errno == ENOENT;
    struct stat held {};
    const bool removed = !folderFd_ || ::fstat(folderFd_.get(), &held) != 0 || held.st_nlink == 0;
    if (removed && listed && !S_ISDIR(st.st_mode)) {
        // A link to a folder serves as the folder. Anything else in its place (a file, a link that
        // leads nowhere) may be the user's own: it is never removed, and each save looks again.
        struct stat target {};
        if (!S_ISLNK(st.st_mode) || ::stat(folder_.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            reportSaveFailure("the data folder " + folder_ + " was replaced by " +
                              platform::Folders::kindOfFile(st.st_mode) + " while the game ran, which is left as it is");
            return false;
        }
    }
    gone = removed && nothingThere;
    auto lock = platform::InstanceLock::confirm(folder_);
    switch (lock.hold) {
        case platform::InstanceLock::Hold::HeldElsewhere:
            // The copy whose lock is at the path keeps the folder: every copy started after it
            // is kept out by that lock, while this one's lock no longer keeps anyone out. Once
            // that copy has ended, its lock is free and a later save takes the folder back
            // (Retaken), keeping aside whatever that copy stored.
            reportSaveFailure("another copy of the game now uses the data folder " + folder_ +
                                  " (its lock file was replaced)",
                              "this copy's game is not saved while that copy runs, and each later save tries "
                              "again");
            return false;
        case platform::InstanceLock::Hold::Unavailable:
            reportSaveFailure(gone ? "the data folder " + folder_ + " was removed and cannot be made again (" +
                                         lock.reason + ")"
                                   : "the lock of the data folder " + folder_ + " cannot be confirmed (" +
                                         lock.reason + ")");
            return false;
        case platform::InstanceLock::Hold::NotHeld:
        case platform::InstanceLock::Hold::Held:
        case platform::InstanceLock::Hold::Retaken:
            break;
    }
    // The lock has made and checked a removed folder again; without one it is done here, as at start.
    platform::OwnedFd folder = std::move(lock.folder);
    if (!folder && removed) {
        std::string why;
        folder = platform::Folders::openTrustedFolder(folder_, true, why);
        if (!folder) {
            reportSaveFailure("the data folder " + folder_ + " was removed and cannot be made again (it " + why + ")");
            return false;
        }
    }
    const bool otherFolder = folder && useFolder(std::move(folder));
    retaken = lock.hold == platform::InstanceLock::Hold::Retaken || otherFolder;
    return true;
}

// The store is reached through `folder` from now on; whether it is another folder than the one
// so far. The connection, whose name reaches the store through the descriptor of the folder so
// far, is closed before that descriptor is.
bool DataManager::useFolder(platform::OwnedFd folder) {
    struct stat now {};
    struct stat was {};
    if (folderFd_ && ::fstat(folderFd_.get(), &was) == 0 && ::fstat(folder.get(), &now) == 0 &&
        now.st_dev == was.st_dev && now.st_ino == was.st_ino) {
        return false;
    }
    reopenLater();
    folderFd_ = std::move(folder);
    return true;
}

// What is found is kept, never written over: a store (another copy's game, or this copy's file
// with another program's writes in it) as "other-copy-<time>", once SQLite has made it whole on its
// own; a file that is no store as "damaged-<time>"; an entry not this user's own as
// "foreign-<time>", unopened. This copy's game, the one on screen, is then stored whole at the
// name, so the next start restores it and neither game is lost. A store that another copy of the
// game left there (`retaken`) is first weighed against this copy's game by their moves (weigh): it
// may be left as the stored game, or written over, where keeping it would keep nothing new.
bool DataManager::keepAside(const Found& found, bool retaken) {
    std::string why;
    if (found.kind == Found::NotOwn) {
        std::string told;
        if (!keepNotOwnAside(found, told, why)) {
            reportSaveFailure(told);
            return false;
        }
        const bool store = found.entry == kStoreFileName;
        remadeLine_ = sentence(told) + (store ? ", and this copy's whole game is stored anew in its place" : "");
        // What is left at the name is looked at again: a store of this copy's, or nothing.
        return store || confirmStore();
    }
    // Whatever becomes of it, the name no longer holds this copy's store, and the connection may
    // be on the file about to be kept aside.
    startAnew();
    std::string cause;
    const Contents contents = foldFound(cause);
    if (contents == Contents::CannotNow) {
        reportSaveFailure("the stored game " + storePath() + " no longer holds this copy's game, and what it holds " +
                          "cannot be kept aside now (" + cause + ")");
        return false;
    }
    const bool written = found.kind == Found::WrittenElsewhere;
    std::string aside;
    StoreFiles::FileId placed;
    if (contents == Contents::NotAStore) {
        if (!keepDamagedAside(aside, why)) {
            reportSaveFailure("the stored game " + storePath() + " is no longer a stored game (" + cause +
                              "), and it cannot be moved aside (" + why + ")");
            return false;
        }
        remadeLine_ = "The stored game " + storePath() + (written ? " was written over" : " was replaced") +
                      " while the game ran by a file that is not a stored game (" + cause + "); that file is kept as " +
                      aside + ", and this copy's whole game is stored anew in its place";
        return true;
    }
    const std::string usedBy = "The data folder " + folder_ + " was used by another copy of the game while this one ran (";
    if (retaken) {
        const auto stored = readStoredGame(busyWait_);
        switch (weigh(stored)) {
            case Weighed::LeaveIt:
                // The same game as this copy's needs no word.
                if (*stored != thisGame() && !std::exchange(leftToOtherCopy_, true)) {
                    platform::Log(usedBy + "its lock file was replaced); the game that copy stored holds every move of "
                                  "this copy's game, so it stays the stored game, and this copy stores its own only "
                                  "once it has a move that game lacks");
                }
                return false;
            case Weighed::WriteOver:
                // Written in place, every record replaced in one transaction: a kill leaves the
                // store as that copy left it, or as this copy writes it.
                if (tryOpen(why) == Failure::None) {
                    replaceRecords_ = true;
                    lastStored_ = stored;
                    remadeLine_ = usedBy + "its lock file was replaced); that copy has ended, having added no move "
                                  "to this copy's game, so this copy takes the folder back and stores its whole game "
                                  "in it";
                    return true;
                }
                startAnew();  // it cannot be written now: kept aside, as any other store
                break;
            case Weighed::KeepAside:
                break;
        }
    }
    auto keptLine = [&] {
        if (retaken) {
            return usedBy +
                   (written ? "its lock file was replaced and that copy wrote its own game into the stored game"
                            : "its lock file and stored game were replaced") +
                   "); that copy has ended, so the game it stored is kept as " + aside +
                   ", and this copy takes the folder back and stores its whole game in it";
        }
        return "The stored game " + storePath() +
               (written ? " was written by another program while the game ran; what it holds now"
                        : " was replaced by another stored game while the game ran; that game") +
               " is kept as " + aside + ", and this copy's whole game is stored anew in its place";
    };
    const bool madeNew = writeNewStore(why);
    if (!madeNew || !files().putInPlace("other-copy", aside, placed, why)) {
        if (madeNew) {
            // Beside the old store, still at the name, the new one is this copy's alone, and the
            // next save writes the whole game again: left there, it would pass for one a run ended
            // half-way. Once the old store has left the name, it is the only stored copy of this
            // copy's game: it stays, for the next write, or the next start, to settle.
            if (files().look().kind == StoreFiles::Look::OwnFile) {
                files().clearNewStore();
            } else {
                leftNew_ = files().ownFile(StoreFiles::kNewStoreName);
            }
        }
        writeAllAnew();
        // The old store kept aside is said once the whole game is stored.
        if (!aside.empty()) remadeLine_ = keptLine();
        reportSaveFailure("the stored game " + storePath() + " no longer holds this copy's game, and this copy's " +
                          "game cannot be stored in its place (" + why + ")");
        return false;
    }
    held_ = Held{placed, std::nullopt};
    remadeLine_ = keptLine();
    return true;
}

// A store that another copy of the game left at the name, while its lock file was replaced, is
// weighed against this copy's game by what each holds that the other lacks (holdsMovesBeyond):
// - Each holds moves the other lacks (the games went different ways): that copy's game is kept
//   aside and this copy's stored, as any store found there.
// - That copy's game holds every move of this copy's (it restored this copy's game and played on,
//   or the two are the same): it stays the stored game, and this copy writes nothing until it has a
//   move that game lacks. What else this copy has (a clock that ran on, a setting) is not worth
//   that copy's moves, and the next start shows the game with the most moves.
// - That copy added no move to this copy's game (its moves are all in this copy's, or it left the
//   game as this copy last stored it, whatever this copy did since: an undo, a new game): keeping
//   it aside would keep nothing of that copy's, and this copy's game is written over it.
// What cannot be read is kept aside, as anything else.
DataManager::Weighed DataManager::weigh(const std::optional<GameLine>& stored) const {
    if (!stored) return Weighed::KeepAside;
    const GameLine mine = thisGame();
    const bool mineHasMore = holdsMovesBeyond(mine, stored);
    const bool theirsHasMore = holdsMovesBeyond(*stored, mine) && stored != lastStored_;
    if (mineHasMore) return theirsHasMore ? Weighed::KeepAside : Weighed::WriteOver;
    return theirsHasMore || *stored == mine ? Weighed::LeaveIt : Weighed::WriteOver;
}

DataManager::GameLine DataManager::lineOf(const GameStateValues& values) {
    return {values.gameMode, values.player1Color, values.startPlayer, values.moves.value_or("")};
}

// A move is one of the history's words (a move string). Two games set up alike are one line of
// play as far as one history begins the other; games set up otherwise share no move.
bool DataManager::holdsMovesBeyond(const GameLine& game, const std::optional<GameLine>& stored) {
    if (game.moves.empty()) return false;
    if (!stored || game.mode != stored->mode || game.color != stored->color || game.start != stored->start) return true;
    const std::string& held = stored->moves;
    const bool begins = held.starts_with(game.moves) && (held.size() == game.moves.size() || held[game.moves.size()] == ' ');
    return !begins;
}

DataManager::GameLine DataManager::thisGame() const {
    return records_.empty() ? GameLine{} : lineOf(records_.front()->values());
}

std::optional<DataManager::GameLine> DataManager::readStoredGame(double wait) {
    if (!folderFd_ || files().look().kind != StoreFiles::Look::OwnFile) return std::nullopt;
    auto db = platform::Database::open(storeName(), false);
    if (!db) return std::nullopt;
    db->setBusyTimeout(wait);
    db->setStopEndsBusyWait(!ending_);
    auto first = db->prepare("SELECT " + columnsIn(*db) + " FROM GameState ORDER BY rowid LIMIT 1");
    if (!first || first->step() != platform::Statement::Step::Row) return std::nullopt;
    return lineOf(readValues(*first, 0));
}

// SQLite opens what it finds as the store on first reading it, and so rolls back a journal a
// writer killed half-way left, and folds a write-ahead log into the file as it leaves that mode:
// whatever the file holds is then in the file alone, and nothing beside it is needed to read it.
DataManager::Contents DataManager::foldFound(std::string& cause) {
    Failure failure = Failure::None;
    auto db = platform::Database::open(storeName(), false, &cause, &failure);
    if (db) {
        applyBusyWait(*db);
        failure = db->leaveWriteAheadMode(&cause);
    }
    if (db && failure == Failure::None) {
        auto table = db->prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'GameState'");
        const auto step = table ? table->step() : platform::Statement::Step::Error;
        if (step == platform::Statement::Step::Row) return Contents::Store;
        if (step == platform::Statement::Step::Done) {
            cause = "it holds no GameState";
            return Contents::NotAStore;
        }
        cause = db->lastError();
        failure = db->lastFailure();
    }
    return failure == Failure::Damaged ? Contents::NotAStore : Contents::CannotNow;
}

// What a run that ended half-way through a save left where the new store is written is settled
// first, so that no game there is ever written over.
bool DataManager::writeNewStore(std::string& error) {
    // The whole game is written anew.
    dropOwnLeftNew();
    if (!settleNewStore(false, error)) return false;
    files().clearNewStore();
    Failure failure = Failure::None;
    auto db = platform::Database::open(platform::Folders::throughDescriptor(folderFd_.get(), StoreFiles::kNewStoreName),
                                       true, &error, &failure);
    if (!db) return false;
    applyBusyWait(*db);
    if (migrate(*db, error) != Failure::None) return false;
    writeAllAnew();
    const auto changed = changedRecords();
    std::vector<GameStateValues> written;
    std::vector<int64_t> rowIds;
    if (!writeRecords(*db, changed, written, rowIds, error, failure)) return false;
    noteWritten(changed, written, rowIds);
    return true;
}

// A new store being written holds, until its first record is committed, nothing (a file just made,
// or one whose journal undoes all it held) or the GameState table alone, as migrate makes it: that,
// and only that, is what a kill left of one. Anything else SQLite reads there is a whole store; a
// file it finds damaged (a bad page, a damaged header) or that holds tables of another program's
// is no new store's leftovers either, and is kept.
DataManager::LeftNew DataManager::whatWasLeftNew(bool onlyRead, std::string& cause) {
    if (!files().isOwnFile(StoreFiles::kNewStoreName)) return LeftNew::Nothing;
    const std::string name = platform::Folders::throughDescriptor(folderFd_.get(), StoreFiles::kNewStoreName);
    Failure failure = Failure::None;
    auto db = onlyRead ? platform::Database::openSnapshot(name, kLargestStore, &cause, &failure)
                       : platform::Database::open(name, false, &cause, &failure);
    if (db) {
        if (!onlyRead) applyBusyWait(*db);
        // The first read undoes what a journal beside it undoes: a record is then one a save committed.
        failure = db->checkIntegrity(&cause);
    }
    if (failure == Failure::None) {
        using Step = platform::Statement::Step;
        auto firstStep = [&](const std::string& sql) {
            auto statement = db->prepare(sql);
            return statement ? statement->step() : Step::Error;
        };
        const Step table = firstStep("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'GameState'");
        const Step record = table == Step::Row ? firstStep("SELECT 1 FROM GameState LIMIT 1") : table;
        if (record == Step::Row) return LeftNew::WholeGame;
        const Step others = record == Step::Done ? firstStep("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                                             "name <> 'GameState' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'")
                                                 : Step::Error;
        if (others == Step::Done) return LeftNew::Leftovers;
        if (others == Step::Row) {
            cause = "it holds other tables and no record of a game";
            return LeftNew::Damaged;
        }
        cause = db->lastError();
        failure = db->lastFailure();
    }
    return failure == Failure::Damaged ? LeftNew::Damaged : LeftNew::CannotNow;
}

// A run that ends half-way through a save may leave a store under the new store's name (see
// StoreFiles::putInPlace). One that holds no record once SQLite has undone what its journal undoes
// is what a kill left of a new store being written, and is removed. One that holds a game is a
// whole store on its way to or from the store's name, this copy's game or the one it was keeping
// aside, and is never removed: where the store's name holds nothing (the kill came after the old
// store left it and before the new one took it) and `mayTakeTheName`, it takes the name and is the
// game restored; anywhere else it is kept aside as "interrupted-<time>", said in one line. One that
// is damaged is never removed either: it is kept aside as "damaged-<time>", said in one line.
// False, with why in `why`, when it cannot be looked at or moved now: it is then left as it is.
bool DataManager::settleNewStore(bool mayTakeTheName, std::string& why) {
    std::string cause;
    const LeftNew left = whatWasLeftNew(false, cause);
    std::string aside;
    switch (left) {
        case LeftNew::Nothing:
            return true;
        case LeftNew::Leftovers:
            files().clearNewStore();
            return true;
        case LeftNew::CannotNow:
            why = cause;
            return false;
        case LeftNew::Damaged:
            if (!files().moveAside(StoreFiles::kNewStoreName, "damaged", aside, why)) return false;
            platform::Log(leftByARun(files().pathOf(StoreFiles::kNewStoreName), "A damaged stored game (" + cause + ")") +
                          "it is kept as " + aside);
            return true;
        case LeftNew::WholeGame:
            break;
    }
    if (mayTakeTheName && files().look().kind == StoreFiles::Look::Nothing) {
        // A journal of no store at the name is kept apart as "orphan-<time>-journal".
        StoreFiles::FileId placed;
        return files().putInPlace("orphan", aside, placed, why);
    }
    if (!files().moveAside(StoreFiles::kNewStoreName, "interrupted", aside, why)) return false;
    platform::Log(leftByARun(files().pathOf(StoreFiles::kNewStoreName)) + "it is kept as " + aside);
    return true;
}

void DataManager::dropOwnLeftNew() {
    if (leftNew_ && files().ownFile(StoreFiles::kNewStoreName) == leftNew_) files().clearNewStore();
    leftNew_.reset();
}

void DataManager::noteHeld(platform::Database* db) {
    const auto look = files().look();
    if (look.kind != StoreFiles::Look::OwnFile || (db && !db->isAtItsName())) {
        held_.reset();
        return;
    }
    held_ = Held{look.file, db ? db->dataVersion() : std::nullopt};
}

void DataManager::reopenLater() {
    db_.reset();
    if (held_) held_->dataVersion.reset();
    writable_ = false;
    retryWriting_ = true;
}

void DataManager::startAnew() {
    reopenLater();
    held_.reset();
    writeAllAnew();
}

std::optional<std::string> DataManager::keepUnreplayableHistory(const std::string& moves) {
    std::lock_guard lock(mutex_);
    ensureOpen();
    if (unsaved_ || !platform::Folders::dataWritable()) return std::nullopt;
    auto path = writeHistoryCopy(moves);
    // Until the copy is kept, no save may replace the record that still holds the history.
    if (!path) unkeptHistory_ = moves;
    return path;
}

// Written into the folder the store is in; one removed since is made again by the next save
// (confirmFolder), which then tries the copy again.
std::optional<std::string> DataManager::writeHistoryCopy(const std::string& moves) {
    const std::string entry =
        platform::Folders::asideName(folderFd_.get(), "Checkers", "unreplayable", ".txt");
    // The record is overwritten by the next save, so the copy must be on the disk first.
    if (platform::Folders::writeNewFile(folderFd_.get(), entry, moves, 0644) != 0) return std::nullopt;
    return folder_ + "/" + entry;
}

void DataManager::setDelegate(std::weak_ptr<DataManagerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::weak_ptr<DataManagerDelegate> DataManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}
