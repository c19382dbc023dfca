// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/StoreError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace lumora::server {

struct PostgresResultFree {
    void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, PostgresResultFree>;

// A statement prepared on every connection under its name.
struct PreparedStatement {
    char const* name;
    char const* sql;
};

// A parameter of a prepared statement in text form; none is SQL NULL.
struct Parameter {
    std::string text;
    bool null = false;

    Parameter(std::string value) : text(std::move(value)) { }
    Parameter(std::string_view value) : text(value) { }
    Parameter(char const* value) : text(value) { }
    Parameter(std::int64_t value) : text(std::to_string(value)) { }
    Parameter(int value) : text(std::to_string(value)) { }
    static Parameter none()
    {
        Parameter p { std::string() };
        p.null = true;
        return p;
    }
};

// One libpq connection with its statements prepared. A statement that fails says whether the
// connection is still usable, so a pool can drop a lost one and make a new one.
class PostgresConnection {
public:
    // Null when the server cannot be reached or a statement cannot be prepared; `why` says why.
    static std::unique_ptr<PostgresConnection> connect(std::string const& uri,
                                                       std::vector<PreparedStatement> const& statements,
                                                       std::string& why);
    ~PostgresConnection();
    PostgresConnection(PostgresConnection const&) = delete;
    PostgresConnection& operator=(PostgresConnection const&) = delete;

    // Runs a prepared statement; the result, or the store error its failure stands for.
    struct Outcome {
        PostgresResult result;
        std::optional<StoreError> error;
    };
    Outcome run(char const* name, std::vector<Parameter> const& parameters);
    // Runs constant SQL of ours (transaction control, schema); never client values.
    Outcome exec(char const* sql);

    bool usable() const;
    std::string last_message() const;
    // Why the connection became unusable: the database's words on the first statement it failed.
    std::string loss_cause() const { return m_loss.empty() ? last_message() : m_loss; }

private:
    explicit PostgresConnection(pg_conn* connection) : m_connection(connection) { }
    Outcome outcome_of(pg_result* result);

    pg_conn* m_connection = nullptr;
    std::string m_loss;
};

// True when a failed statement was ended by a conflict with another transaction (a deadlock or a
// serialisation failure): the database rolled it back, so making it again cannot apply it twice.
bool ended_by_conflict(pg_result const* result);

// A column of a result row as a number (0 when it is not one).
std::int64_t integer_at(pg_result const* result, int row, int column);
std::string_view text_at(pg_result const* result, int row, int column);
int row_count(pg_result const* result);
// How many rows an INSERT, UPDATE or DELETE touched.
std::int64_t affected_rows(pg_result* result);

}
