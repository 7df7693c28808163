/*
 * Ties a transaction to a scope: begun on construction, rolled back on destruction unless commit
 * succeeded.
 */
#include "platform/data/Transaction.h"

#include "platform/data/Database.h"

namespace platform {

Transaction::Transaction(Database& db) : db_(db), active_(db.begin()) {}

Transaction::~Transaction() {
    if (active_) db_.rollback();
}

bool Transaction::commit() {
    if (!active_ || !db_.commit()) return false;
    active_ = false;
    return true;
}

}  // namespace platform
