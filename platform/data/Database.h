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

    // The names of a database's files, after the database's own: the database itself (""), then
    // what SQLite keeps beside it, its companions: its rollback journal, its write-ahead log and
    // the log's index. A database is never moved or copied without them.
    static constexpr const char* kFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

    // Opens (creating when `create`) the file; nullptr on failure, with the reason in `error` and
    // its kind in `failure`. A name that reaches the file through its folder's descriptor
    // (Folders::throughDescriptor) is kept as it is, so the store and its journal stay in the
    // folder that descriptor holds, however long that folder's path is; and a link at such a name
    // is never followed (SQLITE_OPEN_NOFOLLOW): the open fails as Unwritable instead.
    static std::unique_ptr<Database> open(const std::string& path, bool create, std::string* error = nullptr,
                                          Failure* failure = nullptr);
    // The file as it stands, read without touching it or anything beside it: a copy (with every
    // companion file, so SQLite finishes or undoes what a crash left) is made in a private folder
    // under $TMPDIR, read into memory and removed, also when the copy fails or the program is asked
    // to stop half-way (StopRequest.h). The answer is read-only. A file that, with its companions,
    // is larger than `largest` bytes is not copied at all. `error` says
    // what went wrong about "it" (the file), or begins with "$TMPDIR" when the copy found no room.
    // A link at the file's name is not followed. The copy reads the file through descriptors of
    // its own, and closing one ends every POSIX lock this process holds on the file: no connection
    // of this process may have it open meanwhile.
    static std::unique_ptr<Database> openSnapshot(const std::string& path, int64_t largest, std::string* error = nullptr,
                                                  Failure* failure = nullptr);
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

    // The user_version as the file's header holds it, read through this connection's own
    // descriptor and not by SQLite, so a hot journal beside the file is neither rolled back nor
    // otherwise touched, and no lock is taken or given up: 0 for an empty file, nullopt when the
    // file is no SQLite database or cannot be read. As no lock is taken, it is the value as the
    // file last held it: one that another program is writing at that moment, or that sits in a
    // write-ahead log, is not seen. The game reads it once, before any statement runs.
    std::optional<int> headerUserVersion();
    // PRAGMA data_version: it changes whenever another connection, of this process or another,
    // has committed to the file since this connection last looked, in the rollback-journal and the
    // write-ahead mode alike (a commit that stays in the log moves no counter in the header); this
    // connection's own commits leave it as it was. Reading it takes a shared lock for a moment
    // and so rolls back a hot journal first. nullopt when the file cannot be read now (see
    // lastFailure()).
    std::optional<int64_t> dataVersion();
    // Whether the file this connection has open is still the one at its name (SQLite's
    // SQLITE_FCNTL_HAS_MOVED): false once it was renamed or removed, or another file was put there.
    bool isAtItsName();
    // Leaves write-ahead mode for a rollback journal when the file is in it, its log folded into
    // the file first: None when the file is in rollback-journal mode now; otherwise the kind of
    // failure, its cause in `why`. Reads the file, which rolls back a hot journal as well.
    Failure leaveWriteAheadMode(std::string* why = nullptr);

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
