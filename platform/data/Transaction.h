#pragma once
// Begins a transaction and rolls it back on destruction unless commit() succeeded.
namespace platform {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return active_; }
    bool commit();

private:
    Database& db_;
    bool active_;
};

}  // namespace platform
