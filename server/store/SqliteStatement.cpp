// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace lumora::server {

// Wraps one SQLite prepared statement from compiling to finalizing; SQL that fails to compile
// leaves it null, which valid() reports. A run goes restart(), bind() for the parameters, step()
// until it no longer gives Row, then finish(). restart() and bind() return the statement itself so
// that calls chain, and integer() and text() read the row that the last step() reached.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql)
{
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr)
        != SQLITE_OK) {
        m_stmt = nullptr;
    }
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)) { }

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    // Without this check a self-assignment would finalize the statement and then keep the dangling
    // pointer.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

SqliteStatement& SqliteStatement::restart()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return *this;
}

void SqliteStatement::finish() { sqlite3_reset(m_stmt); }

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT: SQLite copies the bytes, so the caller's buffer may go away before step().
    sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

SqliteStatement::Step SqliteStatement::step()
{
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Step::Busy;
    default: return Step::Error;
    }
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string_view SqliteStatement::text(int column) const
{
    auto const* bytes = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt, column));
    // A NULL column reads as empty text. Otherwise the view points into SQLite's memory and lasts
    // only until the next step, reset or finalize.
    if (!bytes) {
        return {};
    }
    return { bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)) };
}

}
