// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

namespace lumora::server {

void PostgresResultFree::operator()(pg_result* result) const { PQclear(result); }

namespace {

// Failures that a later try can get past: a lost or refused connection, a server going down,
// too many clients, a serialisation conflict. They are answered 503; others are faults.
bool passing_failure(char const* state)
{
    if (state == nullptr) {
        return true;
    }
    std::string_view const code(state);
    return code.starts_with("08") || code.starts_with("40") || code.starts_with("53") || code.starts_with("57P");
}

}

std::unique_ptr<PostgresConnection> PostgresConnection::connect(std::string const& uri,
                                                                std::vector<PreparedStatement> const& statements,
                                                                std::string& why)
{
    // A server that does not answer holds a thread at most this long, unless the URI says otherwise
    // (its own connect_timeout comes later and wins).
    char const* const keywords[] = { "connect_timeout", "dbname", nullptr };
    char const* const values[] = { "5", uri.c_str(), nullptr };
    pg_conn* raw = PQconnectdbParams(keywords, values, 1);
    std::unique_ptr<PostgresConnection> connection(new PostgresConnection(raw));
    if (raw == nullptr || PQstatus(raw) != CONNECTION_OK) {
        why = connection->last_message();
        return nullptr;
    }
    // Quiet notices ("relation already exists, skipping") would otherwise go to standard error.
    PQsetNoticeProcessor(
        raw, [](void*, char const*) {}, nullptr);
    for (auto const& statement : statements) {
        PostgresResult prepared(PQprepare(raw, statement.name, statement.sql, 0, nullptr));
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            why = std::string(statement.name) + ": " + connection->last_message();
            return nullptr;
        }
    }
    return connection;
}

PostgresConnection::~PostgresConnection() { PQfinish(m_connection); }

bool PostgresConnection::usable() const { return PQstatus(m_connection) == CONNECTION_OK; }

std::string PostgresConnection::last_message() const
{
    std::string message = m_connection ? PQerrorMessage(m_connection) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

PostgresConnection::Outcome PostgresConnection::outcome_of(pg_result* raw)
{
    PostgresResult result(raw);
    auto const status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return { std::move(result), std::nullopt };
    }
    // The database's own words go with the error, for the log.
    char const* primary = result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string detail = primary != nullptr ? primary : last_message();
    if (!usable()) {
        if (m_loss.empty()) {
            m_loss = detail;
        }
        return { std::move(result), StoreError(StoreError::Busy, std::move(detail)) };
    }
    char const* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    auto const kind = passing_failure(state) ? StoreError::Busy : StoreError::Failed;
    return { std::move(result), StoreError(kind, std::move(detail)) };
}

PostgresConnection::Outcome PostgresConnection::run(char const* name, std::vector<Parameter> const& parameters)
{
    std::vector<char const*> values;
    values.reserve(parameters.size());
    for (auto const& parameter : parameters) {
        if (parameter.text.find('\0') != std::string::npos) {
            // A text parameter ends at its first NUL: refused rather than sent cut short.
            return { nullptr, StoreError::Failed };
        }
        values.push_back(parameter.null ? nullptr : parameter.text.c_str());
    }
    return outcome_of(
        PQexecPrepared(m_connection, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
}

PostgresConnection::Outcome PostgresConnection::exec(char const* sql) { return outcome_of(PQexec(m_connection, sql)); }

bool ended_by_conflict(pg_result const* result)
{
    char const* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr && std::string_view(state).starts_with("40");
}

std::int64_t integer_at(pg_result const* result, int row, int column)
{
    char const* text = PQgetvalue(result, row, column);
    std::int64_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

std::string_view text_at(pg_result const* result, int row, int column)
{
    return { PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)) };
}

int row_count(pg_result const* result) { return PQntuples(result); }

std::int64_t affected_rows(pg_result* result)
{
    char const* text = PQcmdTuples(result);
    std::int64_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

}
