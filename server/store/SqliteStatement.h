// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lumora::server {

// One prepared statement, owned. Values are only ever bound, never spliced into the SQL text.
class SqliteStatement {
public:
    enum class Step { Row, Done, Busy, Error };

    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, std::string_view sql);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(SqliteStatement const&) = delete;
    SqliteStatement& operator=(SqliteStatement const&) = delete;
    ~SqliteStatement();

    bool valid() const { return m_stmt != nullptr; }

    // Clears the previous run and its bindings, so each use starts afresh.
    SqliteStatement& restart();
    // Ends the current run, so the connection holds no read snapshot between calls.
    void finish();
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);

    Step step();
    std::int64_t integer(int column) const;
    std::string_view text(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
};

}
