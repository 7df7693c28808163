#pragma once
// A small SQLite wrapper: every statement is prepared and its values bound, never spliced into
// the SQL text.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/SqliteHandles.h"

namespace platform {

class Statement;

class Database {
public:
    // Opens (creating when `create`) the file; nullptr on failure, with the reason in `error`.
    static std::unique_ptr<Database> open(const std::string& path, bool create, std::string* error = nullptr);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A prepared statement, or nullptr (see lastError()).
    std::unique_ptr<Statement> prepare(const std::string& sql);
    // Prepares and runs a statement that takes no values and whose rows are not needed.
    bool execute(const std::string& sql);

    bool begin();
    bool commit();
    bool rollback();

    // PRAGMA user_version; -1 when it cannot be read.
    int userVersion();
    bool setUserVersion(int version);
    // PRAGMA quick_check answers "ok".
    bool isIntact();
    bool hasColumn(const std::string& table, const std::string& column);

    int64_t lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    std::string lastError() const;
    sqlite3* handle() const { return db_.get(); }

private:
    explicit Database(SqliteDatabasePtr db) : db_(std::move(db)) {}
    SqliteDatabasePtr db_;
};

}  // namespace platform
