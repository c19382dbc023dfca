// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"

#include "PostgresInstance.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace lumora::server::testing {

namespace {
// Holds the running test's backend. It is Sqlite outside a BackendTest, since SetUp sets it and
// TearDown puts it back.
Backend g_current = Backend::Sqlite;
}

Backend current_backend() { return g_current; }

bool on_ci()
{
    // Only the exact value "true" counts; an unset variable, "1" or "TRUE" does not.
    char const* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

bool postgres_ready(std::string& why)
{
    if (PostgresInstance::shared(&why) != nullptr) {
        return true;
    }
    // Static, so the skip notice is printed at most once per process however many tests ask, and
    // not at all on CI.
    static bool told = false;
    if (!told && !on_ci()) {
        told = true;
        std::fprintf(stderr, "\n*** PostgreSQL tests SKIPPED: %s ***\n\n", why.c_str());
    }
    return false;
}

void BackendTest::SetUp()
{
    g_current = backend();
    if (backend() == Backend::Postgres) {
        LUMORA_REQUIRE_POSTGRES();
    }
}

void BackendTest::TearDown() { g_current = Backend::Sqlite; }

std::string backend_name(::testing::TestParamInfo<Backend> const& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

}
