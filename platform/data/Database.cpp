#include "platform/data/Database.h"

#include <sqlite3.h>

#include <string>

#include "platform/data/Statement.h"

namespace platform {

Database::Failure Database::classify(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return Failure::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Failure::Busy;
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
            return Failure::Unwritable;
        default:
            return Failure::Damaged;
    }
}

size_t Database::maxPathLength() {
    // The journal's and the write-ahead log's names are the file's own plus a suffix, and every
    // name must fit the file system layer's limit.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const size_t suffix = std::char_traits<char>::length("-journal");
    return vfs && static_cast<size_t>(vfs->mxPathname) > suffix ? static_cast<size_t>(vfs->mxPathname) - suffix : 0;
}

std::unique_ptr<Database> Database::openWithFlags(const std::string& path, int flags, std::string* error,
                                                  Failure* failure) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    SqliteDatabasePtr owned(db);  // a failed open still leaves a connection to close
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (failure) *failure = classify(db ? sqlite3_extended_errcode(db) : rc);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);
    if (failure) *failure = Failure::None;
    return std::unique_ptr<Database>(new Database(std::move(owned)));
}

std::unique_ptr<Database> Database::open(const std::string& path, bool create, std::string* error,
                                         Failure* failure) {
    return openWithFlags(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), error, failure);
}

std::unique_ptr<Database> Database::openReadOnly(const std::string& path, std::string* error, Failure* failure) {
    return openWithFlags(path, SQLITE_OPEN_READONLY, error, failure);
}

std::unique_ptr<Statement> Database::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    SqliteStatementPtr owned(stmt);
    if (rc != SQLITE_OK) return nullptr;
    return std::make_unique<Statement>(std::move(owned));
}

bool Database::execute(const std::string& sql) {
    auto stmt = prepare(sql);
    return stmt && stmt->run();
}

bool Database::begin() { return execute("BEGIN IMMEDIATE"); }
bool Database::commit() { return execute("COMMIT"); }
bool Database::rollback() { return execute("ROLLBACK"); }

int Database::userVersion() {
    auto stmt = prepare("PRAGMA user_version");
    if (!stmt || stmt->step() != Statement::Step::Row) return -1;
    return static_cast<int>(stmt->int64At(0));
}

bool Database::setUserVersion(int version) {
    // PRAGMA takes no bound values; the number is ours, not outside input.
    return execute("PRAGMA user_version = " + std::to_string(version));
}

Database::Failure Database::checkIntegrity() {
    auto stmt = prepare("PRAGMA quick_check");
    if (!stmt) return lastFailure();
    if (stmt->step() != Statement::Step::Row) return lastFailure();
    return stmt->textAt(0) == "ok" ? Failure::None : Failure::Damaged;
}

Database::Failure Database::lastFailure() const {
    Failure f = classify(sqlite3_extended_errcode(db_.get()));
    // An error whose code was lost still means something went wrong.
    return f == Failure::None ? Failure::Damaged : f;
}

bool Database::hasColumn(const std::string& table, const std::string& column) {
    auto stmt = prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    return stmt && stmt->bind(1, table) && stmt->bind(2, column) && stmt->step() == Statement::Step::Row;
}

bool Database::isReadOnly() const { return sqlite3_db_readonly(db_.get(), "main") != 0; }

int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_.get()); }

int Database::changes() const { return sqlite3_changes(db_.get()); }

std::string Database::lastError() const { return sqlite3_errmsg(db_.get()); }

}  // namespace platform
