/*
 * Implements Statement over one owned sqlite3_stmt, turning SQLite result codes into bools, a
 * three-way Step and plain C++ values. Each optional bind goes through one helper that binds NULL
 * when the value is absent. A statement is bound, then stepped or run to its end, then reset
 * before it is used again; the reset also clears its bindings.
 */
#include "platform/data/Statement.h"

#include <sqlite3.h>

namespace platform {

bool Statement::bindNull(int index) { return sqlite3_bind_null(stmt_.get(), index) == SQLITE_OK; }
bool Statement::bind(int index, int64_t value) { return sqlite3_bind_int64(stmt_.get(), index, value) == SQLITE_OK; }
bool Statement::bind(int index, double value) { return sqlite3_bind_double(stmt_.get(), index, value) == SQLITE_OK; }
bool Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may be destroyed once bind
    // returns; the explicit size keeps embedded NUL bytes and needs no terminator.
    return sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

namespace {
template <typename T>
bool bindOptional(Statement& s, int index, const std::optional<T>& value) {
    // The present value goes to the plain overload for T.
    return value ? s.bind(index, *value) : s.bindNull(index);
}
}  // namespace

bool Statement::bind(int index, const std::optional<int64_t>& value) { return bindOptional(*this, index, value); }
bool Statement::bind(int index, const std::optional<double>& value) { return bindOptional(*this, index, value); }
bool Statement::bind(int index, const std::optional<std::string>& value) { return bindOptional(*this, index, value); }
bool Statement::bind(int index, const std::optional<bool>& value) {
    // SQLite has no boolean type, so true and false are stored as the integers 1 and 0.
    return value ? bind(index, static_cast<int64_t>(*value ? 1 : 0)) : bindNull(index);
}

Statement::Step Statement::step() {
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    // Every other code, SQLITE_BUSY included, is Error; the cause is read from the connection.
    return Step::Error;
}

bool Statement::run() {
    Step s;
    // Rows are thrown away; only reaching SQLITE_DONE counts as success.
    while ((s = step()) == Step::Row) {
    }
    return s == Step::Done;
}

void Statement::reset() {
    sqlite3_reset(stmt_.get());
    // Without this, a reused statement would keep the values bound for its previous run.
    sqlite3_clear_bindings(stmt_.get());
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }
int64_t Statement::int64At(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
double Statement::doubleAt(int column) const { return sqlite3_column_double(stmt_.get(), column); }
std::string Statement::textAt(int column) const {
    // The text is fetched before the byte count, so the count is the size of the text as SQLite
    // has just converted it.
    const auto* text = sqlite3_column_text(stmt_.get(), column);
    int size = sqlite3_column_bytes(stmt_.get(), column);
    // A NULL column gives a null pointer and reads as an empty string; optionalTextAt tells the
    // two apart.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string{};
}

std::optional<int64_t> Statement::optionalInt64At(int column) const {
    // The type is checked first, because int64At reads a NULL as 0.
    if (isNull(column)) return std::nullopt;
    return int64At(column);
}
std::optional<double> Statement::optionalDoubleAt(int column) const {
    if (isNull(column)) return std::nullopt;
    return doubleAt(column);
}
std::optional<std::string> Statement::optionalTextAt(int column) const {
    if (isNull(column)) return std::nullopt;
    return textAt(column);
}

}  // namespace platform
