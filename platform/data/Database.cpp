#include "platform/data/Database.h"

#include <sqlite3.h>

#include "platform/data/Statement.h"

namespace platform {

std::unique_ptr<Database> Database::open(const std::string& path, bool create, std::string* error) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    SqliteDatabasePtr owned(db);  // a failed open still leaves a connection to close
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<Database>(new Database(std::move(owned)));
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

bool Database::isIntact() {
    auto stmt = prepare("PRAGMA quick_check");
    return stmt && stmt->step() == Statement::Step::Row && stmt->textAt(0) == "ok";
}

bool Database::hasColumn(const std::string& table, const std::string& column) {
    auto stmt = prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    return stmt && stmt->bind(1, table) && stmt->bind(2, column) && stmt->step() == Statement::Step::Row;
}

int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_.get()); }

int Database::changes() const { return sqlite3_changes(db_.get()); }

std::string Database::lastError() const { return sqlite3_errmsg(db_.get()); }

}  // namespace platform
