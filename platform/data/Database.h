#pragma once
// A small SQLite wrapper: every statement is prepared and its values bound, never spliced into
// the SQL text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/SqliteHandles.h"

namespace platform {

class Statement;

class Database {
public:
    // What kind of trouble an error is. Only Damaged says anything about the file itself.
    enum class Failure {
        None,
        Busy,        // another connection holds a lock longer than the busy timeout
        Unwritable,  // the disk is full, the file or its folder is read-only or cannot be opened
        Damaged,     // the file is not a database, or not one this program can read
    };
    static Failure classify(int resultCode);

    // The longest path of a database file that SQLite opens together with its journal.
    static size_t maxPathLength();

    // Opens (creating when `create`) the file; nullptr on failure, with the reason in `error` and
    // its kind in `failure`. A name that reaches the file through its folder's descriptor
    // (Folders::throughDescriptor) is kept as it is, so the store and its journal stay in the
    // folder that descriptor holds.
    static std::unique_ptr<Database> open(const std::string& path, bool create, std::string* error = nullptr,
                                          Failure* failure = nullptr);
    // The file as it stands, read without touching it or anything beside it: a copy (with its
    // journal or write-ahead log, so SQLite finishes or undoes what a crash left) is made in a
    // private folder under $TMPDIR, read into memory and removed, also when the copy fails or the
    // program is asked to stop half-way (StopRequest.h). The answer is read-only. `error` says what
    // went wrong about "it" (the file), or begins with "$TMPDIR" when the copy found no room.
    static std::unique_ptr<Database> openSnapshot(const std::string& path, std::string* error = nullptr,
                                                  Failure* failure = nullptr);
    // The user_version in the header of the database file at `path`, read without SQLite (so a
    // hot journal is not touched); nullopt when the file is no SQLite database or cannot be read.
    // Read while no connection of this process is in a transaction on the file: closing the
    // descriptor read through ends every POSIX lock the process holds on it.
    static std::optional<int> fileUserVersion(const std::string& path);
    // Likewise the file change counter, which each transaction that writes the file moves on (in
    // the rollback-journal mode the game's stores use).
    static std::optional<uint32_t> fileChangeCounter(const std::string& path);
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
    bool isIntact() { return checkIntegrity() == Failure::None; }
    // None when quick_check answers "ok", Damaged when it finds damage, else why it could not run;
    // the cause in plain words in `why`.
    Failure checkIntegrity(std::string* why = nullptr);
    // The kind of the last error on this connection.
    Failure lastFailure() const;
    bool hasColumn(const std::string& table, const std::string& column);
    // SQLite opens a write-protected file for reading only, without an error, when asked to
    // open it for writing: only the connection itself tells.
    bool isReadOnly() const;

    // How long a statement waits for another connection's lock before it fails as Busy
    // (2 seconds unless set).
    void setBusyTimeout(double seconds) { busyTimeout_ = seconds; }
    // Whether a stop asked for (StopRequest.h) ends that wait at once: so it does unless told
    // otherwise, so that a stop during the run is not kept waiting. The save as the program ends
    // turns it off, so that it waits as long as any save does; the timeout still bounds it.
    void setStopEndsBusyWait(bool ends) { stopEndsBusyWait_ = ends; }

    int64_t lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    std::string lastError() const;
    sqlite3* handle() const { return db_.get(); }

private:
    explicit Database(SqliteDatabasePtr db) : db_(std::move(db)) {}
    static std::unique_ptr<Database> openWithFlags(const std::string& path, int flags, std::string* error,
                                                   Failure* failure);
    static int waitWhileBusy(void* self, int attempt);
    SqliteDatabasePtr db_;
    double busyTimeout_ = 2.0;
    bool stopEndsBusyWait_ = true;
    double busySince_ = 0;  // when the current wait began (the busy handler runs under the connection's mutex)
};

}  // namespace platform
