// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "SpawnedServer.h"
#include "TestClient.h"
#include "TestServer.h"
#include "platform/core/PercentEncoding.h"
#include "platform/net/WebClient.h"
#include "platform/store/DiskCache.h"
#include "protocol/CatalogChanges.h"
#include "protocol/CatalogReader.h"
#include "server/http/CatalogFile.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "usecases/CatalogSource.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

using lumora::testing::StubHttpServer;
using lumora::testing::TempDir;

std::string const k_catalog = "/WallpaperPhotos/LumoraPhotos/Phone.json";
std::vector<std::string> const k_bearer { std::string("Authorization: Bearer ") + TestServer::token };

// ---- The store's change record ----

class ChangeRecord : public BackendTest { };

// Each kind of write is named since a mark taken before it, and only it; reads and writes that
// change nothing are not.
TEST_P(ChangeRecord, NamesExactlyThePicturesWrittenSinceAMark)
{
    TestServer server;
    auto& store = server.store();
    auto const& set = server.phone();
    struct Case {
        char const* what;
        std::function<bool()> write;
        std::vector<std::int32_t> written;
    };
    Case const cases[] = {
        { "a like", [&] { return store.change_likes(set, 1, +1).ok(); }, { 1 } },
        { "an unlike", [&] { return store.change_likes(set, 2, -1).ok(); }, { 2 } },
        { "likes in one batch",
          [&] {
              return store.change_likes_together({ { set, 7, +1 }, { set, 3, +1 }, { set, 7, +1 } }).sets.size() == 1;
          },
          { 3, 7 } },
        { "a keyword", [&] { return *store.set_keyword(set, 3, 2, "Pine"); }, { 3 } },
        { "new pictures",
          [&] {
              return *store.add_pictures(set, { { 20, 0, { "A", "B", "C" } }, { 5, 1, { "D", "E", "F" } } }) == 2;
          },
          { 5, 20 } },
        { "a like of an unknown picture", [&] { return store.change_likes(set, 99, +1).ok(); }, {} },
        { "a like of the other set", [&] { return store.change_likes(server.tablet(), 1, +1).ok(); }, {} },
        { "a read", [&] { return store.snapshot(set).ok() && store.popular(set, 2).ok(); }, {} },
    };
    auto first = store.snapshot(set);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(store.keep_mark(set, "\"first\"", first->mark).ok());
    std::vector<std::int32_t> all;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        auto before = store.snapshot(set);
        ASSERT_TRUE(before.ok()) << c.what;
        std::string const tag = "\"t" + std::to_string(i) + "\"";
        ASSERT_TRUE(store.keep_mark(set, tag, before->mark).ok()) << c.what;
        ASSERT_TRUE(c.write()) << c.what;
        auto changed = store.changed_since(set, tag);
        ASSERT_TRUE(changed.ok() && changed->has_value()) << c.what;
        EXPECT_EQ(**changed, c.written) << c.what;
        all.insert(all.end(), c.written.begin(), c.written.end());
    }
    // The first mark kept for a tag stays: a later one for the same tag changes nothing.
    auto last = store.snapshot(set);
    ASSERT_TRUE(store.keep_mark(set, "\"first\"", last->mark).ok());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(**store.changed_since(set, "\"first\""), all);
    // A tag no catalog had, or one of the other set: the store cannot tell.
    EXPECT_EQ(*store.changed_since(set, "\"never\""), std::nullopt);
    EXPECT_EQ(*store.changed_since(server.tablet(), "\"first\""), std::nullopt);
}

// A mark older than the record keeps them (7 days) is pruned as marks are kept: its tag then
// tells nothing, and its holders are sent the whole catalog.
TEST_P(ChangeRecord, AMarkPastItsLifetimeIsPrunedAndItsTagTellsNothing)
{
    TestServer server;
    auto& store = server.store();
    auto const& set = server.phone();
    auto snapshot = store.snapshot(set);
    ASSERT_TRUE(snapshot.ok());
    std::string const sql = "INSERT INTO catalog_marks (set_key, tag, mark, made_at) VALUES (" + std::to_string(set.key)
        + ", '\"ancient\"', '" + snapshot->mark + "', 1000)";
    if (backend() == Backend::Postgres) {
        ASSERT_TRUE(PostgresInstance::shared()->execute(server.database(), sql));
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(server.db().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(store.change_likes(set, 1, +1).ok());
    EXPECT_EQ(**store.changed_since(set, "\"ancient\""), (std::vector<std::int32_t> { 1 }));
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(store.keep_mark(set, "\"fresh " + std::to_string(i) + "\"", snapshot->mark).ok());
    }
    EXPECT_EQ(*store.changed_since(set, "\"ancient\""), std::nullopt);
    EXPECT_EQ(**store.changed_since(set, "\"fresh 299\""), (std::vector<std::int32_t> { 1 }));
}

LUMORA_ON_EVERY_BACKEND(ChangeRecord);

// A writer that had begun before a catalog was read and commits after it is named, though a
// writer that began later committed first (a number taken inside a transaction would skip it):
// the record goes by what the catalog's snapshot saw, not by the order of numbers.
TEST(ChangeRecordOnPostgres, AWriteThatCommitsAfterTheCatalogWasReadIsNamedThoughItBeganBefore)
{
    LUMORA_REQUIRE_POSTGRES();
    TestServer server({}, TestServer::token, Backend::Postgres);
    auto& store = server.store();
    auto const& set = server.phone();
    std::unique_ptr<PGconn, void (*)(PGconn*)> early(
        PQconnectdb(PostgresInstance::shared()->uri(server.database()).c_str()), PQfinish);
    ASSERT_EQ(PQstatus(early.get()), CONNECTION_OK);
    auto run = [&](std::string const& sql) {
        PGresult* result = PQexec(early.get(), sql.c_str());
        bool const ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ok;
    };
    ASSERT_TRUE(run("BEGIN"));
    ASSERT_TRUE(
        run("UPDATE pictures SET likes = likes + 10 WHERE set_key = " + std::to_string(set.key) + " AND id = 7"));
    ASSERT_TRUE(store.change_likes(set, 2, +1).ok()); // began later, committed first
    auto catalog = store.snapshot(set);
    ASSERT_TRUE(catalog.ok());
    ASSERT_TRUE(store.keep_mark(set, "\"read\"", catalog->mark).ok());
    ASSERT_TRUE(run("COMMIT"));
    EXPECT_EQ(**store.changed_since(set, "\"read\""), (std::vector<std::int32_t> { 7 }));
}

// ---- A launch through the real server ----

// The app's web client and disk cache in a folder of their own, launching as the app does.
class App {
public:
    App() : m_cache(store::DiskCache::folder_in(m_dir.path()), std::uint64_t { 256 } << 20)
    {
        m_web.use_cache(&m_cache);
    }
    ~App() { m_web.use_cache(nullptr); }

    struct Launch {
        std::vector<Resimler> records;
        bool by_changes = false;
        bool stood_in = false;
    };

    // What the app holds after a launch against that server address.
    Launch launch(std::string const& server)
    {
        CatalogFetch fetch(m_web, server, "Lumora", protocol::Layout::Phone);
        protocol::CatalogReader reader;
        for (;;) {
            finish(fetch.request());
            if (!fetch.take()) {
                continue;
            }
            CatalogReply& reply = fetch.reply();
            Launch launch;
            launch.stood_in = reply.kept_copy_stands_in;
            if (reply.changes) {
                auto brought = bring_up_to_date(reply.text, launch.records, *reply.changes, reader);
                if (!brought) {
                    fetch.ask_for_whole_catalog(protocol::describe(brought.error()));
                    continue;
                }
                fetch.keep(reply.text);
                launch.by_changes = true;
                return launch;
            }
            reader.read(reply.text, launch.records);
            return launch;
        }
    }

    std::optional<store::DiskCache::Hit> kept(std::string const& server) { return m_cache.find(server + k_catalog); }
    void keep(std::string const& server, std::string const& bytes, std::string const& tag)
    {
        m_cache.store(server + k_catalog, bytes, tag);
    }

private:
    void finish(net::WebRequestRef const& request)
    {
        while (!request->done()) {
            m_web.poll(std::chrono::milliseconds(20));
        }
    }

    TempDir m_dir;
    store::DiskCache m_cache;
    net::WebClient m_web;
};

std::vector<Resimler> records_of(std::string text)
{
    std::vector<Resimler> records;
    protocol::CatalogReader reader;
    auto const reading = reader.read(text, records);
    EXPECT_EQ(reading.outcome, protocol::CatalogReader::Outcome::Read);
    return records;
}

std::string address_of(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

// Likes and unlikes of pictures all over the set, keyword changes and imports, side by side, until
// told to stop; against one or several server ports (the writers go round them).
class Storm {
public:
    Storm(std::vector<std::uint16_t> ports, CatalogStore& importer, PictureSet set, std::int32_t pictures)
    {
        for (int i = 0; i < 4; ++i) {
            m_threads.emplace_back([this, ports, pictures, i] {
                std::mt19937 random(static_cast<unsigned>(i));
                std::vector<std::unique_ptr<TestClient>> clients;
                for (auto port : ports) {
                    clients.push_back(std::make_unique<TestClient>(port));
                }
                for (std::size_t n = 0; !m_stop; ++n) {
                    auto const id = std::uniform_int_distribution<std::int32_t>(1, pictures)(random);
                    auto& client = *clients[n % clients.size()];
                    client.post(n % 3 == 2 ? "/Sorgular/BegenAzal.php" : "/Sorgular/BegenArt.php",
                                "ID=" + std::to_string(id) + "&taploadi=Lumorafull");
                    // Paced, so that what changes between two launches stays a small part of the set.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        }
        m_threads.emplace_back([this, ports, pictures] {
            std::vector<std::unique_ptr<TestClient>> clients;
            for (auto port : ports) {
                clients.push_back(std::make_unique<TestClient>(port));
            }
            char const* const words[] = { "Pine", "Dune", "Caf%C3%A9", "Night" };
            for (std::size_t n = 0; !m_stop; ++n) {
                auto const id = static_cast<std::int32_t>(1 + (n * 37) % static_cast<std::size_t>(pictures));
                clients[n % clients.size()]->post(
                    "/Sorgular/KeyB.php", "ID=" + std::to_string(id) + "&taploadi=Lumorafull&Keyb=" + words[n % 4],
                    k_bearer);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        m_threads.emplace_back([this, &importer, set, pictures] {
            for (std::int32_t id = pictures + 1; !m_stop; ++id) {
                (void)importer.add_pictures(set, { { id, 0, { "New", "Import", "Here" } } });
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~Storm() { stop(); }
    void stop()
    {
        m_stop = true;
        for (auto& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

// A set big enough that a storm's changes between two launches stay a small part of it.
constexpr std::int32_t k_pictures = 2000;

void fill(CatalogStore& store, PictureSet const& set)
{
    std::vector<PictureRecord> pictures;
    for (std::int32_t id = 1; id <= k_pictures; ++id) { // those there are kept as they are
        pictures.push_back({ id, id % 50, { "Sea", "Key" + std::to_string(id % 7), "Blue" } });
    }
    ASSERT_TRUE(store.add_pictures(set, pictures).ok());
}

// What the whole catalog is now, as the server writes it from its store.
std::string whole_catalog(CatalogStore& store, PictureSet const& set)
{
    auto snapshot = store.snapshot(set);
    EXPECT_TRUE(snapshot.ok());
    return write_catalog(set, snapshot->pictures);
}

class LaunchChanges : public BackendTest { };

// Launches during a storm of likes, keyword changes and imports each bring the kept catalog up
// to date by its changes; after the storm the records held are exactly those of the whole
// catalog, in its order, and the kept copy is its very bytes under its tag.
TEST_P(LaunchChanges, AfterAStormTheRecordsHeldAreThoseOfTheWholeCatalog)
{
    TestServer server;
    fill(server.store(), server.phone());
    std::string const address = address_of(server.port());
    App app;
    auto first = app.launch(address);
    ASSERT_EQ(first.records.size(), static_cast<std::size_t>(k_pictures));
    EXPECT_FALSE(first.by_changes);
    {
        Storm storm({ server.port() }, server.store(), server.phone(), k_pictures);
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            EXPECT_TRUE(app.launch(address).by_changes) << "launch " << i;
        }
    }
    auto const last = app.launch(address);
    EXPECT_TRUE(last.by_changes);
    std::string const whole = whole_catalog(server.store(), server.phone());
    EXPECT_EQ(last.records, records_of(whole));
    auto kept = app.kept(address);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, whole);
    TestClient client(server.port());
    auto const plain = client.get(k_catalog, { "If-None-Match: " + kept->etag });
    EXPECT_TRUE(plain.status == 304 || plain.body == whole) << plain.status;
}

// A catalog patched by the likes that went through the server keeps a mark of its own: the
// changes asked for after each like name that like's picture (and at most the one before it), not
// every picture liked since the catalog was last read from the store.
TEST_P(LaunchChanges, ThePicturesNamedStayThoseOfTheLastLikesThroughTheServer)
{
    TestServer server;
    fill(server.store(), server.phone());
    TestClient client(server.port());
    auto tag = client.get(k_catalog).header("etag");
    for (std::int32_t id = 100; id < 110; ++id) {
        ASSERT_EQ(client.post("/Sorgular/BegenArt.php", "ID=" + std::to_string(id) + "&taploadi=Lumorafull").status,
                  200);
        auto const reply = client.get(k_catalog + "?" + protocol::catalog_changes_query(tag));
        auto changes = protocol::read_catalog_changes(reply.body, "Lumora", protocol::Layout::Phone);
        ASSERT_TRUE(changes.ok()) << reply.body.substr(0, 200);
        std::vector<std::int32_t> named;
        for (auto const& record : changes->records) {
            named.push_back(record.ID);
        }
        EXPECT_TRUE(named == std::vector<std::int32_t> { id } || named == (std::vector<std::int32_t> { id - 1, id }))
            << "after liking " << id << ": " << ::testing::PrintToString(named);
        tag = changes->tag;
    }
}

LUMORA_ON_EVERY_BACKEND(LaunchChanges);

// Two processes on one database: the storm goes through both, the app launches against either,
// and a tag one process served is answered by the other (the marks live in the database).
TEST(LaunchChangesOnPostgres, ATagServedByOneProcessIsAnsweredByTheOther)
{
    LUMORA_REQUIRE_POSTGRES();
    TestServer server({}, TestServer::token, Backend::Postgres);
    fill(server.store(), server.phone());
    std::vector<std::unique_ptr<SpawnedServer>> processes;
    for (int i = 0; i < 2; ++i) {
        processes.push_back(std::make_unique<SpawnedServer>(std::vector<std::string> {
            "--root", server.root().string(), "--db", server.db(), "--likes-per-minute", "0" }));
        ASSERT_NE(processes.back()->port(), 0) << processes.back()->startup_output();
    }
    std::string const a = address_of(processes[0]->port());
    std::string const b = address_of(processes[1]->port());
    App app;
    app.launch(a);
    {
        Storm storm({ processes[0]->port(), processes[1]->port() }, server.store(), server.phone(), k_pictures);
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            // The copy kept from one process, asked of the other.
            std::string const& from = i % 2 == 0 ? a : b;
            std::string const& to = i % 2 == 0 ? b : a;
            auto kept = app.kept(from);
            ASSERT_TRUE(kept);
            app.keep(to, kept->bytes, kept->etag);
            EXPECT_TRUE(app.launch(to).by_changes) << "launch " << i;
        }
    }
    auto const last = app.launch(a);
    EXPECT_TRUE(last.by_changes);
    std::string const whole = whole_catalog(server.store(), server.phone());
    EXPECT_EQ(last.records, records_of(whole));
    EXPECT_EQ(app.kept(a)->bytes, whole);
    // Both processes answer the same for the same tag.
    std::string const query = k_catalog + "?" + protocol::catalog_changes_query(app.kept(a)->etag);
    ASSERT_TRUE(server.store().change_likes(server.phone(), 5, +1).ok());
    TestClient to_a(processes[0]->port());
    TestClient to_b(processes[1]->port());
    auto const from_a = to_a.get(query);
    EXPECT_EQ(from_a.body.front(), '{');
    EXPECT_EQ(from_a.body, to_b.get(query).body);
}

// A tag the server no longer knows (pruned, from another database, made up): the whole catalog
// comes in reply to the changes request itself, and is kept with its tag.
TEST(LaunchChangesFallback, ATagTheServerDoesNotKnowBringsTheWholeCatalogAtOnce)
{
    TestServer server;
    std::string const address = address_of(server.port());
    App app;
    app.keep(address, R"([{"ID":1,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"}])",
             "\"c1-0000000000000000\"");
    auto const launch = app.launch(address);
    EXPECT_FALSE(launch.by_changes);
    std::string const whole = whole_catalog(server.store(), server.phone());
    EXPECT_EQ(launch.records, records_of(whole));
    TestClient client(server.port());
    auto const plain = client.get(k_catalog, { "Accept-Encoding: gzip" }); // as the app asks
    EXPECT_EQ(app.kept(address)->etag, plain.header("etag"));
    EXPECT_EQ(app.kept(address)->bytes, whole);
}

// ---- Servers that answer otherwise ----

// A catalog of those identifiers and like counts, as a server writes it.
std::string catalog_of(std::vector<std::pair<std::int32_t, std::int32_t>> const& pictures)
{
    PictureSet const set { 1, "Lumora", SetKind::Phone };
    std::vector<PictureRecord> records;
    for (auto [id, likes] : pictures) {
        records.push_back({ id, likes, { "a", "b", "c" } });
    }
    return write_catalog(set, records);
}

std::string const k_kept = catalog_of({ { 1, 1 }, { 4, 4 } });
std::string const k_whole = catalog_of({ { 1, 9 }, { 2, 2 }, { 4, 4 } });
std::string const k_changes
    = protocol::CatalogChangesWriter("\"new\"", 3).add(1, 9, "a", "b", "c").add(2, 2, "a", "b", "c").take();

// Whatever the server answers to the changes request, the app ends with the whole catalog (or,
// while the server cannot answer, its kept copy standing in); never with a half-applied one.
TEST(LaunchChangesFallback, EveryAnswerToTheChangesRequestEndsInTheWholeCatalog)
{
    using Reply = StubHttpServer::Reply;
    struct Case {
        char const* what;
        Reply changes_reply;
        std::string held;     // the catalog the app holds afterwards
        std::string kept_tag; // and the tag it keeps it under
        bool asks_whole;      // a plain request for the whole catalog follows
        bool stood_in;
    };
    auto with_tag = [](Reply reply, std::string tag) {
        reply.headers.emplace_back("ETag", std::move(tag));
        return reply;
    };
    Reply cut = Reply::bytes(k_changes.substr(0, k_changes.size() / 2), "application/json");
    cut.announced_length = k_changes.size();
    std::string const miscounted = std::string(k_changes).replace(k_changes.find("\"count\":3"), 9, "\"count\":4");
    Case const cases[] = {
        { "the changes", Reply::bytes(k_changes, "application/json"), k_whole, "\"new\"", false, false },
        { "a server that knows no changes request: the whole catalog",
          with_tag(Reply::bytes(k_whole, "application/json"), "\"whole\""), k_whole, "\"whole\"", false, false },
        { "a changes reply cut short", cut, k_whole, "\"whole\"", true, false },
        { "changes that do not add up", Reply::bytes(miscounted, "application/json"), k_whole, "\"whole\"", true,
          false },
        { "a changes reply that is no JSON", Reply::bytes("{\"tag\":", "application/json"), k_whole, "\"whole\"", true,
          false },
        { "not found", Reply::text("", 404), k_whole, "\"whole\"", true, false },
        { "the server errs: the kept copy stands in", Reply::text("", 503), k_kept, "\"old\"", false, true },
    };
    for (auto const& c : cases) {
        StubHttpServer stub;
        stub.on("GET", k_catalog, [&](StubHttpServer::Request const& request) {
            if (request.query == "since=%22old%22") {
                return c.changes_reply;
            }
            return with_tag(Reply::bytes(k_whole, "application/json"), "\"whole\"");
        });
        App app;
        app.keep(stub.base_url(), k_kept, "\"old\"");
        auto const launch = app.launch(stub.base_url());
        EXPECT_EQ(launch.records, records_of(c.held)) << c.what;
        EXPECT_EQ(launch.stood_in, c.stood_in) << c.what;
        EXPECT_EQ(app.kept(stub.base_url())->bytes, c.held) << c.what;
        EXPECT_EQ(app.kept(stub.base_url())->etag, c.kept_tag) << c.what;
        EXPECT_EQ(stub.count("GET", k_catalog), c.asks_whole ? 2u : 1u) << c.what;
    }
}

}
}
