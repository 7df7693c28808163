#pragma once
// One prepared SQLite statement. Parameters are numbered from 1, result columns from 0.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/data/SqliteHandles.h"

namespace platform {

class Statement {
public:
    enum class Step { Row, Done, Error };

    explicit Statement(SqliteStatementPtr stmt) : stmt_(std::move(stmt)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool bindNull(int index);
    bool bind(int index, int64_t value);
    bool bind(int index, double value);
    bool bind(int index, const std::string& value);
    // An absent value binds NULL.
    bool bind(int index, const std::optional<int64_t>& value);
    bool bind(int index, const std::optional<double>& value);
    bool bind(int index, const std::optional<std::string>& value);
    bool bind(int index, const std::optional<bool>& value);

    Step step();
    // Runs to the end; true when no step failed.
    bool run();
    void reset();

    bool isNull(int column) const;
    int64_t int64At(int column) const;
    double doubleAt(int column) const;
    std::string textAt(int column) const;
    // NULL reads as nullopt.
    std::optional<int64_t> optionalInt64At(int column) const;
    std::optional<double> optionalDoubleAt(int column) const;
    std::optional<std::string> optionalTextAt(int column) const;

private:
    SqliteStatementPtr stmt_;
};

}  // namespace platform
