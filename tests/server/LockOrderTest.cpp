// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "TestServer.h"
#include "server/store/PostgresConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace lumora::server::testing {
namespace {

// Two sessions of their own on the test's database, as two processes' like batches are.
struct Session {
    explicit Session(std::string const& uri)
    {
        std::string why;
        connection = PostgresConnection::connect(uri, {}, why);
        EXPECT_NE(connection, nullptr) << why;
        // A wait that would never end fails the test instead of hanging it.
        run("SET lock_timeout = '5s'");
    }
    bool run(std::string const& sql) { return !connection->exec(sql.c_str()).error.has_value(); }
    std::unique_ptr<PostgresConnection> connection;
};

// The cycle two like batches used to close: one has locked picture 1 (and, once, the set's
// version with it) and wants picture 2; the other has locked picture 2 and wants the version.
// Both lock in ascending order, and now the version rows are their own and taken last, at commit.
TEST(ServerLockOrderOnPostgres, TwoBatchesInAscendingOrderNeverWaitOnEachOtherInACycle)
{
    LUMORA_REQUIRE_POSTGRES();
    TestServer server(ServerOptions {}, TestServer::token, Backend::Postgres);
    auto* postgres = PostgresInstance::shared();
    auto const uri = postgres->uri(server.database());
    auto const set = std::to_string(server.phone().key);
    auto const like = [&](int id) {
        return "UPDATE pictures SET likes = likes + 1 WHERE set_key = " + set + " AND id = " + std::to_string(id);
    };
    auto const before = postgres->query_value(
        server.database(), "SELECT SUM(likes) FROM pictures WHERE set_key = " + set + " AND id IN (1, 2)");
    auto const deadlocks = postgres->times_logged("deadlock detected");
    Session first(uri);
    Session second(uri);
    ASSERT_TRUE(first.run("BEGIN") && first.run(like(1)));
    ASSERT_TRUE(second.run("BEGIN") && second.run(like(2)));
    // The first now waits for the second's picture 2, which the second lets go when it commits.
    auto waiting = std::async(std::launch::async, [&] { return first.run(like(2)) && first.run("COMMIT"); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_TRUE(second.run("COMMIT"));
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(postgres->query_value(server.database(),
                                    "SELECT SUM(likes) FROM pictures WHERE set_key = " + set + " AND id IN (1, 2)"),
              std::to_string(std::stoll(before) + 3));
    EXPECT_EQ(postgres->times_logged("deadlock detected"), deadlocks);
}

}
}
