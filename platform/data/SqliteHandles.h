#pragma once
// Owned SQLite handles (see platform/foundation/OwnedHandle.h).
#include <sqlite3.h>

#include "platform/foundation/OwnedHandle.h"

namespace platform {

// close_v2: a statement still alive (a read that failed mid-way) keeps the connection until it is
// finalized, instead of the close failing and the connection leaking.
using SqliteDatabasePtr = OwnedHandle<sqlite3, sqlite3_close_v2>;
using SqliteStatementPtr = OwnedHandle<sqlite3_stmt, sqlite3_finalize>;

}  // namespace platform
