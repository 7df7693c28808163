#include "platform/data/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/data/Statement.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"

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

namespace {

constexpr const char* kVfsName = "unix-through-descriptor";

bool throughDescriptor(const char* name) { return name && Folders::reachesThroughDescriptor(name); }

// The file layer that this one stands in front of: the default one, which tests may replace to
// make a disk fail.
sqlite3_vfs* base() { return sqlite3_vfs_find(nullptr); }

// SQLite makes a file's name absolute by reading every link on its way, and names the journal and
// the write-ahead log after the path it read. A folder reached through its descriptor
// (Folders::throughDescriptor) would so become the path it has at that moment, and the journal
// would go wherever that path leads later. Such a name is kept as it is, its length bound by
// nothing but what SQLite allows any name; everything else is the default layer's. A link at the
// name itself is not read: SQLite opens every file without following one, so the open fails.
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    if (!throughDescriptor(name)) return base()->xFullPathname(base(), name, size, out);
    if (std::strlen(name) >= static_cast<size_t>(size)) return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

int openFile(sqlite3_vfs* self, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* under = base();
    if (under->szOsFile > self->szOsFile) return SQLITE_CANTOPEN;
    return under->xOpen(under, name, file, flags, outFlags);
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) { return base()->xDelete(base(), name, syncDir); }

int access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return base()->xAccess(base(), name, flags, result);
}

// Registered once, beside the default layer; nullptr when SQLite has no file layer to copy.
const char* descriptorVfs() {
    static sqlite3_vfs vfs;
    static bool registered = [] {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        if (!unix) return false;
        vfs = *unix;
        vfs.zName = kVfsName;
        vfs.pAppData = nullptr;
        vfs.xOpen = openFile;
        vfs.xDelete = deleteFile;
        vfs.xAccess = access;
        vfs.xFullPathname = fullPathname;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered ? kVfsName : nullptr;
}

}  // namespace

std::unique_ptr<Database> Database::openWithFlags(const std::string& path, int flags, std::string* error,
                                                  Failure* failure) {
    sqlite3* db = nullptr;
    const bool inFolder = throughDescriptor(path.c_str());
    const char* vfs = inFolder ? descriptorVfs() : nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX | (inFolder ? SQLITE_OPEN_NOFOLLOW : 0),
                             vfs);
    SqliteDatabasePtr owned(db);  // a failed open still leaves a connection to close
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (failure) *failure = classify(db ? sqlite3_extended_errcode(db) : rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    if (failure) *failure = Failure::None;
    auto database = std::unique_ptr<Database>(new Database(std::move(owned)));
    sqlite3_busy_handler(db, &Database::waitWhileBusy, database.get());
    return database;
}

// SQLite's own busy timeout sleeps in real time; this one sleeps on the process-wide clock, so a
// wait for another program's lock is measured (and in tests, passed) like every other wait.
int Database::waitWhileBusy(void* self, int attempt) {
    static constexpr double kPauses[] = {0.001, 0.002, 0.005, 0.01, 0.015, 0.02, 0.025, 0.025, 0.025, 0.05, 0.05, 0.1};
    auto* database = static_cast<Database*>(self);
    auto clock = Clock::current();
    if (attempt == 0) database->busySince_ = clock->now();
    double waited = clock->now() - database->busySince_;
    // A program asked to stop does not wait on, except for the save that ends it.
    if (waited >= database->busyTimeout_ || (database->stopEndsBusyWait_ && stopRequested())) return 0;
    size_t index = std::min<size_t>(static_cast<size_t>(attempt), std::size(kPauses) - 1);
    clock->sleep(std::min(kPauses[index], database->busyTimeout_ - waited));
    return 1;
}

std::unique_ptr<Database> Database::open(const std::string& path, bool create, std::string* error,
                                         Failure* failure) {
    return openWithFlags(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), error, failure);
}

namespace {

// How reading or copying one file went; `error` is the errno of the step that failed.
struct Copy {
    enum Outcome { Copied, Missing, Stopped, NotAFile, CannotRead, CannotWrite } outcome = Copied;
    int error = 0;
};

// A file to be copied, opened: a pipe or device is never read (opening it does not block), and a
// link at its name is not followed.
struct Source {
    OwnedFd fd;
    int64_t size = 0;
};
Copy openSource(const std::string& path, Source& source) {
    source.fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!source.fd) return {errno == ENOENT ? Copy::Missing : errno == ELOOP ? Copy::NotAFile : Copy::CannotRead, errno};
    struct stat st {};
    if (::fstat(source.fd.get(), &st) != 0) return {Copy::CannotRead, errno};
    if (!S_ISREG(st.st_mode)) return {Copy::NotAFile, 0};
    source.size = st.st_size;
    return {};
}

// Copies an opened file whole. A program asked to stop gives up between two pieces: a large store
// takes a while to copy.
Copy copyFile(const Source& from, const std::string& to) {
    OwnedFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out) return {Copy::CannotWrite, errno};
    char buffer[1 << 16];
    for (;;) {
        if (stopRequested()) return {Copy::Stopped, 0};
        const ssize_t n = ::read(from.fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) return {Copy::CannotRead, errno};
        if (!writeAll(out.get(), std::string_view(buffer, static_cast<size_t>(n)))) return {Copy::CannotWrite, errno};
    }
    // The copy is what SQLite opens next: a close that fails may mean a write that did.
    if (!out.close()) return {Copy::CannotWrite, errno};
    return {};
}

std::string megabytes(int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

// The folder for temporary files as mkdtemp users read it: $TMPDIR, else /tmp.
std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

std::unique_ptr<Database> Database::openSnapshot(const std::string& path, int64_t largest, std::string* error,
                                                Failure* failure) {
    auto fail = [&](const std::string& why, Failure kind) -> std::unique_ptr<Database> {
        if (error) *error = why;
        if (failure) *failure = kind;
        return nullptr;
    };
    // The file and its companions, each opened and measured before anything is copied.
    // What is said of each: "it", "its journal", "its wal", "its shm".
    const auto nameOf = [](const char* suffix) { return *suffix ? std::string("its ") + (suffix + 1) : std::string("it"); };
    Source sources[std::size(kFileSuffixes)];
    int64_t total = 0;
    for (size_t i = 0; i < std::size(kFileSuffixes); ++i) {
        const char* suffix = kFileSuffixes[i];
        const Copy opened = openSource(path + suffix, sources[i]);
        switch (opened.outcome) {
            case Copy::Copied:
                total += sources[i].size;
                continue;
            case Copy::Missing:
                if (*suffix) continue;
                return fail("unable to open database file", Failure::Unwritable);
            case Copy::NotAFile:
                return fail(nameOf(suffix) + " is not a regular file", Failure::Unwritable);
            default:
                return fail(nameOf(suffix) + " cannot be read: " + std::strerror(opened.error), Failure::Unwritable);
        }
    }
    if (total > largest) {
        return fail("it is larger (" + megabytes(total) + ") than any store it could be (" + megabytes(largest) + ")",
                    Failure::Damaged);
    }

    const std::string tmp = temporaryFolder();
    auto noRoom = [&](int errorNumber) {
        return fail("$TMPDIR (" + tmp + ") cannot hold a copy of the stored game for reading (" +
                        std::strerror(errorNumber) + ")",
                    Failure::Unwritable);
    };
    std::string folder = tmp + "/chess-store-XXXXXX";
    if (!::mkdtemp(folder.data())) return noRoom(errno);
    // Removed on every way out: a failure, a stop, or once the copy has been read into memory.
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removeFolder{folder};

    const std::string copy = folder + "/store";
    for (size_t i = 0; i < std::size(kFileSuffixes); ++i) {
        if (!sources[i].fd) continue;
        const Copy copied = copyFile(sources[i], copy + kFileSuffixes[i]);
        switch (copied.outcome) {
            case Copy::Stopped:
                return fail("the program is stopping", Failure::Unwritable);
            case Copy::CannotRead:
                return fail(nameOf(kFileSuffixes[i]) + " cannot be read: " + std::strerror(copied.error),
                            Failure::Unwritable);
            case Copy::CannotWrite:
                return noRoom(copied.error);
            default:
                continue;
        }
    }
    // Opening the copy for writing lets SQLite roll a hot journal back or take in the log; leaving
    // write-ahead mode moves every logged page into the file that is then read into memory.
    auto onDisk = open(copy, false, error, failure);
    if (!onDisk) return nullptr;
    if (onDisk->userVersion() < 0 || !onDisk->execute("PRAGMA journal_mode = DELETE")) {
        return fail(onDisk->lastError(), onDisk->lastFailure());
    }
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(onDisk->handle(), "main", &size, 0);
    if (!bytes) return fail("out of memory", Failure::Unwritable);
    auto inMemory = openWithFlags(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, error, failure);
    if (!inMemory) {
        sqlite3_free(bytes);
        return nullptr;
    }
    int rc = sqlite3_deserialize(inMemory->handle(), "main", bytes, size, size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc), classify(rc));
    return inMemory;
}

std::optional<int> Database::headerUserVersion() {
    // The header begins with 16 bytes of magic; the user version is the big-endian number at 60.
    static constexpr char kMagic[] = "SQLite format 3";
    std::array<unsigned char, 64> header{};
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        return std::nullopt;
    }
    if (size == 0) return 0;
    if (file->pMethods->xRead(file, header.data(), static_cast<int>(header.size()), 0) != SQLITE_OK ||
        std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    const uint32_t version = (uint32_t{header[60]} << 24) | (uint32_t{header[61]} << 16) |
                             (uint32_t{header[62]} << 8) | uint32_t{header[63]};
    return static_cast<int>(static_cast<int32_t>(version));
}

std::optional<int64_t> Database::dataVersion() {
    auto stmt = prepare("PRAGMA data_version");
    if (!stmt || stmt->step() != Statement::Step::Row) return std::nullopt;
    return stmt->int64At(0);
}

bool Database::isAtItsName() {
    int moved = 0;
    return sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0;
}

Database::Failure Database::leaveWriteAheadMode(std::string* why) {
    auto fail = [&](Failure kind) {
        if (why) *why = lastError();
        return kind;
    };
    // The mode is known once the header has been read: SQLite reads it with the first statement.
    auto mode = prepare("PRAGMA journal_mode");
    if (!mode || userVersion() < 0 || mode->step() != Statement::Step::Row) return fail(lastFailure());
    if (mode->textAt(0) != "wal") return Failure::None;
    mode.reset();
    auto back = prepare("PRAGMA journal_mode = DELETE");
    if (!back || back->step() != Statement::Step::Row) return fail(lastFailure());
    if (back->textAt(0) == "delete") return Failure::None;
    // Another connection reads through the log: the mode stays until it lets go.
    if (why) *why = "another program keeps it in write-ahead mode";
    return Failure::Busy;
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

Database::Failure Database::checkIntegrity(std::string* why) {
    auto stmt = prepare("PRAGMA quick_check");
    if (!stmt || stmt->step() != Statement::Step::Row) {
        if (why) *why = lastError();
        return lastFailure();
    }
    if (stmt->textAt(0) == "ok") return Failure::None;
    // The check's own report names pages and cells, which tell the user nothing.
    if (why) *why = "its contents fail SQLite's integrity check";
    return Failure::Damaged;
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
