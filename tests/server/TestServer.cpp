// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "TestServer.h"

#include "PostgresInstance.h"
#include "server/store/StoreOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumora::server::testing {

namespace {

// Builds a complete running server for a test and ends the whole program with a message if a step
// of the set-up fails. The constructor works in the order of dependence: it opens and fills the
// store, writes the files and links, builds the router over both, then creates the server and runs
// it on its own thread. The server's log lines can arrive on other threads, so the collected log
// is guarded by a mutex. stop() ends and joins that thread, and the destructor relies on it.
void must(bool ok, char const* what)
{
    if (!ok) {
        std::fprintf(stderr, "TestServer: %s\n", what);
        std::abort();
    }
}

}

TestServer::TestServer(ServerOptions options, std::string maintainer_token, Backend backend, SizedPictureOptions sized)
{
    m_db = (m_dir / "store.sqlite").string();
    if (backend == Backend::Postgres) {
        auto* postgres = PostgresInstance::shared();
        must(postgres != nullptr, "no PostgreSQL");
        m_database = postgres->fresh_database();
        m_db = postgres->uri(m_database);
    }
    std::string why;
    auto store = open_store(m_db, 8, why);
    if (!store) {
        // The store's own reason is printed first, because must() aborts with only a general
        // message.
        std::fprintf(stderr, "TestServer: %s\n", why.c_str());
    }
    must(store.ok(), "cannot open the store");
    m_store = std::move(*store);
    // Null on PostgreSQL, so sqlite() may be called only when the backend is SQLite.
    m_sqlite = dynamic_cast<SqliteStore*>(m_store.get());
    auto phone = m_store->ensure_set("Lumora", SetKind::Phone);
    auto tablet = m_store->ensure_set("Lumora", SetKind::Tablet);
    must(phone.ok() && tablet.ok(), "cannot make the sets");
    m_phone = *phone;
    m_tablet = *tablet;
    must(m_store
             ->add_pictures(m_phone,
                            { { 1, 128, { "Sea", "Night", "Blue" } },
                              { 2, 5, { "Forest", "Green", "Calm" } },
                              { 3, 128, { "Sky", "Sea", "Caf\xC3\xA9" } },
                              { 7, 0, { "Moon", "Night", "Deep" } } })
             .ok(),
         "cannot add the phone pictures");
    must(m_store->add_pictures(m_tablet, { { 1, 3, { "Sea", "Dune", "Gold" } }, { 2, 9, { "Night", "Sky", "Blue" } } })
             .ok(),
         "cannot add the tablet pictures");

    m_dir.write("root/OtherGames.txt", "https://apps.lumora.example/");
    m_dir.write("root/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall (1).jpg", "\xFF\xD8phone-small-1");
    m_dir.write("root/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull (1).jpg", "\xFF\xD8phone-full-1");
    m_dir.write("root/WallpaperPhotos/LumoraPhotos/TabletSmall/LumoraWideSmall (1).jpg", "\xFF\xD8tablet-small-1");
    m_dir.write("root/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide (1).jpg", "\xFF\xD8tablet-full-1");
    m_dir.write("root/wallpaperPhotos/LumoraPhotos/Symbols/Sea.jpg", "\xFF\xD8symbol-sea");
    m_dir.write("root/wallpaperPhotos/LumoraPhotos/Symbols/All Photos.jpg", "\xFF\xD8symbol-all");
    m_dir.write("secret.txt", secret);
    std::filesystem::create_symlink("../secret.txt", root() / "escape.txt");
    std::filesystem::create_symlink("OtherGames.txt", root() / "inside-link.txt");
    std::filesystem::create_symlink("Sea.jpg", root() / "wallpaperPhotos/LumoraPhotos/Symbols/Link.jpg");
    // A relative target counts from the link's own folder: four steps up from Symbols pass
    // LumoraPhotos, wallpaperPhotos and root, and end in the folder that holds secret.txt.
    std::filesystem::create_symlink("../../../../secret.txt", root() / "wallpaperPhotos/LumoraPhotos/Symbols/Out.jpg");

    auto files = StaticFiles::open(root());
    must(files.ok(), "cannot open the root");
    m_router
        = std::make_unique<Router>(*m_store, std::move(*files), MaintainerToken(maintainer_token), std::move(sized));

    options.address = "127.0.0.1";
    // With port 0 the kernel picks a free port, which port() reports once the server exists.
    options.port = 0;
    if (options.threads < 4) {
        options.threads = 4;
    }
    // Lines are collected for log_lines() only if the test left the descriptor at 1 and gave no
    // callback of its own. The view is copied into a string under the lock.
    if (!options.access_log && options.access_log_fd == 1) {
        options.access_log = [this](std::string_view line) {
            std::lock_guard lock(m_log_mutex);
            m_log.emplace_back(line);
        };
    }
    auto server = Server::create(std::move(options), *m_router);
    must(server.ok(), "cannot listen");
    m_server = std::move(*server);
    m_thread = std::thread([this] { m_server->run(); });
}

// The log and its mutex are declared after the server and so destroyed before it; stopping first
// keeps the log callback from using them too late.
TestServer::~TestServer() { stop(); }

void TestServer::stop()
{
    // A second call does nothing, since joining a thread twice would throw.
    if (!m_stopped) {
        m_stopped = true;
        m_server->stop();
        m_thread.join();
    }
}

std::vector<std::string> TestServer::log_lines() const
{
    std::lock_guard lock(m_log_mutex);
    return m_log;
}

std::string TestServer::file(std::string const& relative) const { return m_dir.read("root/" + relative); }

}
