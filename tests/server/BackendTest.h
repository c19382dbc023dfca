// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace lumora::server::testing {

enum class Backend { Sqlite, Postgres };

// A test that runs once on each store. The PostgreSQL run needs the test program's own
// PostgreSQL (PostgresInstance); where it cannot start, the run is skipped with a loud note,
// and fails instead when $CI is "true", so a CI machine never passes it by skipping.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    Backend backend() const { return GetParam(); }
};

// The store of the BackendTest now running (SQLite outside one): what a TestServer opens when
// it is not told.
Backend current_backend();

std::string backend_name(::testing::TestParamInfo<Backend> const& info);

// Skips (or fails on CI) the calling test when there is no PostgreSQL; for tests of PostgreSQL
// alone.
#define LUMORA_REQUIRE_POSTGRES()                                                                                      \
    do {                                                                                                               \
        std::string lumora_why_;                                                                                       \
        if (!::lumora::server::testing::postgres_ready(lumora_why_)) {                                                 \
            if (::lumora::server::testing::on_ci()) {                                                                  \
                FAIL() << "PostgreSQL is needed on CI: " << lumora_why_;                                               \
            }                                                                                                          \
            GTEST_SKIP() << "SKIPPED, no PostgreSQL: " << lumora_why_;                                                 \
        }                                                                                                              \
    } while (false)

bool postgres_ready(std::string& why);
bool on_ci();

}

#define LUMORA_ON_EVERY_BACKEND(Suite)                                                                                 \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Backends, Suite,                                                                                               \
        ::testing::Values(::lumora::server::testing::Backend::Sqlite, ::lumora::server::testing::Backend::Postgres),   \
        ::lumora::server::testing::backend_name)
