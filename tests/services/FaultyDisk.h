#pragma once
// A disk that goes wrong on request, for the stored-game tests: while it lives, every SQLite file
// is opened through it. `readOnly` opens files as if they and their folder were write-protected
// (which the superuser's own tests cannot arrange with file modes); `full` fails writes as
// a full disk does: rewriting what a file already holds still works, growing it does not.
#include <sqlite3.h>

#include <atomic>

class FaultyDisk {
public:
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty-disk";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    std::atomic<bool> readOnly{false};
    std::atomic<bool> full{false};

private:
    static FaultyDisk* self(sqlite3_vfs* vfs) { return static_cast<FaultyDisk*>(vfs->pAppData); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        FaultyDisk* disk = self(vfs);
        if (disk->readOnly && (flags & SQLITE_OPEN_READWRITE)) {
            // A write-protected file opens for reading only; a new one cannot be made.
            if ((flags & SQLITE_OPEN_CREATE) && !(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int rc = disk->real_->xOpen(disk->real_, name, file, flags, outFlags);
        if (rc != SQLITE_OK || file->pMethods == nullptr) return rc;
        // The real VFS has a method table per kind of file (locked main files, unlocked journals);
        // each gets a copy whose writes pass through here.
        for (auto& slot : disk->tables_) {
            if (slot.real == nullptr) {
                slot.real = file->pMethods;
                slot.wrapped = *file->pMethods;
                slot.wrapped.xWrite = &FaultyDisk::write;
            }
            if (slot.real == file->pMethods) {
                file->pMethods = &slot.wrapped;
                break;
            }
        }
        return rc;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        FaultyDisk* disk = current();
        const sqlite3_io_methods* real = nullptr;
        for (const auto& slot : disk->tables_)
            if (file->pMethods == &slot.wrapped) real = slot.real;
        if (real == nullptr) return SQLITE_IOERR_WRITE;
        sqlite3_int64 size = 0;
        if (disk->full && (real->xFileSize(file, &size) != SQLITE_OK || offset + amount > size)) return SQLITE_FULL;
        return real->xWrite(file, data, amount, offset);
    }

    static FaultyDisk* current() { return static_cast<FaultyDisk*>(sqlite3_vfs_find("faulty-disk")->pAppData); }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
    struct Table {
        const sqlite3_io_methods* real = nullptr;
        sqlite3_io_methods wrapped {};
    };
    Table tables_[4];
};
