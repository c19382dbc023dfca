// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// lumora-server: serves collections (catalogs, pictures, symbols, query scripts), makes a sample
// collection, and imports pictures. Without a command it serves.

#include "server/http/MaintainerToken.h"
#include "server/http/Metrics.h"
#include "server/http/MetricsEndpoint.h"
#include "server/http/Router.h"
#include "server/http/Server.h"
#include "server/http/ServiceNotifier.h"
#include "server/http/StaticFiles.h"
#include "server/seed/Importer.h"
#include "server/seed/SampleCollection.h"
#include "server/store/OpeningStore.h"
#include "server/store/StoreOpener.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace lumora;
using namespace lumora::server;

// Where a collection lives when no --root or --db names it: the service's state directory when
// systemd gives one (StateDirectory=), else $XDG_DATA_HOME/lumora-server (~/.local/share/lumora-server),
// the folder ./run serves too. Never the current folder.
std::filesystem::path default_collection_folder()
{
    // A relative or empty value is passed over like an unset one, here and for the two variables
    // below, so the result does not depend on the working folder.
    if (char const* state = std::getenv("STATE_DIRECTORY"); state && state[0] == '/') {
        // systemd separates several state directories with colons, and the first is used:
        // /var/lib/a:/var/lib/b gives /var/lib/a. Without a colon, find returns npos and substr
        // takes the whole text.
        std::string_view first = state;
        return std::filesystem::path(first.substr(0, first.find(':')));
    }
    if (char const* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::filesystem::path(data) / "lumora-server";
    if (char const* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share" / "lumora-server";
    return "/var/lib/lumora-server";
}

std::string default_root() { return (default_collection_folder() / "root").string(); }
std::string default_db() { return (default_collection_folder() / "lumora.sqlite").string(); }

// run binds the options of the serve command to these fields, so an initial value here is what
// holds when its option is absent. serve turns some of the zeros into real numbers and passes
// other values on as they are.
struct ServeFlags {
    std::string listen = "127.0.0.1:8787";
    std::string root = default_root();
    std::string db = default_db();
    std::string token_file;
    int threads = 2;
    std::size_t db_connections = 0; // 0: one per thread that reaches the store
    int store_threads = 0;          // 0: 4 on SQLite, 16 on PostgreSQL
    std::size_t max_connections = 512;
    std::size_t max_connections_per_address = 128;
    std::string render_cache; // empty: ".sized" below the root
    std::uint64_t render_cache_mb = 1024;
    int render_threads = 2;
    std::size_t renders_waiting = 8;
    std::vector<std::string> trusted_proxies;
    double likes_per_minute = 120;
    double like_burst = 60;
    std::string metrics_listen; // empty: no metrics
};

// "127.0.0.1:8787", "[::1]:8787": the address and the port, or none.
std::optional<std::pair<std::string, std::uint16_t>> split_listen(std::string const& text)
{
    // The last colon divides address from port, since an IPv6 address has colons of its own:
    // "[::1]:8787" splits into "[::1]" and "8787", and the brackets then come off. A text that
    // ends at the colon has no port and is refused.
    auto const colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) {
        return std::nullopt;
    }
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    unsigned long port = 0;
    for (char c : text.substr(colon + 1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        port = port * 10 + static_cast<unsigned long>(c - '0');
        // Checked after each digit, so the number cannot overflow however long the text is:
        // "65536" fails at its fifth digit, and "99999999999" at its fifth too.
        if (port > 65535) {
            return std::nullopt;
        }
    }
    // ":8787" is refused; the address to listen on has to be written out.
    if (host.empty()) {
        return std::nullopt;
    }
    // The host is still unchecked text at this point. For --listen, a host that is not an IP
    // address is reported when Server::create fails with BadAddress.
    return std::pair { host, static_cast<std::uint16_t>(port) };
}

void complain(std::string const& text) { std::fprintf(stderr, "lumora-server: %s\n", text.c_str()); }

std::string why_not_opened(FileError error)
{
    switch (error) {
    case FileError::NotFound: return "it is missing or not a folder";
    case FileError::Forbidden: return "permission denied";
    case FileError::Unavailable: return "the system refused to open it";
    }
    // The switch has no default case, so a compiler can warn when FileError gains a value that is
    // not handled; this line covers a value outside the enum.
    return "unknown error";
}

// Builds the parts in the order they depend on each other, then runs the server until it stops.
// Returns 2 for a flag value it cannot use, 1 when the static folder, the store or a listening
// socket fails, and 0 after a normal stop. The parts are locals that point at one another, so the
// order of their declarations is also their lifetime: later ones are destroyed first.
int serve(ServeFlags const& flags)
{
    auto const listen = split_listen(flags.listen);
    if (!listen) {
        complain("--listen wants ADDRESS:PORT, for example 127.0.0.1:8787");
        return 2;
    }
    // The environment is read first and a token file, when named, replaces it. A named file that
    // cannot be read ends the start instead of falling back to the environment, so the wrong token
    // is not used unnoticed.
    MaintainerToken token = MaintainerToken::from_environment();
    if (!flags.token_file.empty()) {
        auto from_file = MaintainerToken::from_file(flags.token_file);
        if (!from_file) {
            complain("the maintainer token file " + flags.token_file + " cannot be read");
            return 2;
        }
        token = std::move(*from_file);
    }
    // Only a warning: the server goes on and serves without a token.
    if (!token.configured()) {
        complain("no maintainer token: keyword changes are refused");
    }
    auto files = StaticFiles::open(flags.root);
    if (!files) {
        complain("the static folder " + flags.root + " cannot be opened: " + why_not_opened(files.error()));
        return 1;
    }
    // Zero or a negative number from the command line becomes one thread.
    auto const threads = std::max(1, flags.threads);
    // Over the network each like waits for a commit; more threads waiting make larger batches
    // of likes, one commit each.
    int const store_threads = flags.store_threads > 0 ? flags.store_threads : names_postgres(flags.db) ? 16 : 4;
    // Unless given, the pool has a connection for each store thread and each connection thread,
    // and one more. With the default two threads that makes 4 + 2 + 1 = 7 on SQLite and 16 + 2 + 1
    // = 19 on PostgreSQL.
    auto const connections
        = flags.db_connections > 0 ? flags.db_connections : static_cast<std::size_t>(store_threads + threads + 1);
    // A database over the network may still be coming up (or be down a while): the server listens
    // all the same, answers 503 for what needs the store, and keeps trying. A SQLite file that
    // does not open is a mistake of the command line: the server ends.
    std::unique_ptr<CatalogStore> store;
    if (names_postgres(flags.db)) {
        // The opener holds its own copies of the database name and the connection count, so a
        // later attempt does not depend on the flags.
        auto opening = std::make_unique<OpeningStore>(
            [db = flags.db, connections](std::string& why) { return open_store(db, connections, why); }, true);
        // Called before the move below, while the pointer still has the type OpeningStore.
        opening->wait_first_attempt(); // a database that is up is open before the first request
        store = std::move(opening);
    } else {
        std::string why;
        auto opened = open_store(flags.db, connections, why);
        if (!opened) {
            complain("the store " + printable_store_name(flags.db) + ": " + why);
            return 1;
        }
        store = std::move(*opened);
    }
    SizedPictureOptions sized;
    sized.cache_folder = flags.render_cache;
    // The flag counts megabytes of 1024 * 1024 bytes: the default 1024 becomes 1073741824 bytes.
    sized.cache_bytes = flags.render_cache_mb * 1024 * 1024;
    sized.render_threads = std::max(1, flags.render_threads);
    sized.renders_waiting = flags.renders_waiting;
    // The router works on the store that `store` owns, so `store` must stay declared before it.
    // The files, the token and the picture options are moved in and must not be used below this
    // line.
    Router router(*store, std::move(*files), std::move(token), std::move(sized));
    auto const notifier = ServiceNotifier::from_environment();
    Metrics metrics;
    ServerOptions options;
    options.address = listen->first;
    options.port = listen->second;
    options.threads = threads;
    options.store_threads = store_threads;
    // At least one connection is allowed in total, but the limit per address is passed on
    // unchanged, because 0 there means no limit.
    options.max_connections = std::max<std::size_t>(1, flags.max_connections);
    options.max_connections_per_address = flags.max_connections_per_address;
    std::string bad_proxy;
    // bad_proxy receives the entry that failed, for the message. An empty list is valid and trusts
    // no proxy.
    auto proxies = TrustedProxies::parse(flags.trusted_proxies, &bad_proxy);
    if (!proxies) {
        complain("--trusted-proxy wants an address or a network (127.0.0.1, 10.0.0.0/8), not " + bad_proxy);
        return 2;
    }
    options.trusted_proxies = std::move(*proxies);
    // The server keeps counting into this object while it runs, so `metrics` has to be declared
    // before `server`.
    options.metrics = &metrics;
    options.likes_per_minute = flags.likes_per_minute;
    // A burst below one is raised to a single like. The rate is passed on as given, since 0
    // switches the limit off.
    options.like_burst = std::max(1.0, flags.like_burst);
    options.stop_on_signals = true;
    std::uint16_t bound_port = 0;
    // bound_port is captured by reference because its value is known only once the server exists;
    // a copy taken here would report port 0.
    options.on_serving = [&notifier, &listen, &bound_port] {
        notifier.ready("serving on " + listen->first + " port " + std::to_string(bound_port));
    };
    options.on_stopping = [&notifier] { notifier.stopping(); };
    // The heartbeat is set only when the notifier gives an interval; otherwise both options keep
    // their defaults.
    if (auto every = notifier.keep_alive_interval()) {
        options.heartbeat_every = *every;
        options.heartbeat = [&notifier] { notifier.keep_alive(); };
    }
    auto server = Server::create(options, router);
    if (!server) {
        // The system's reason is added only when there is one, so the message does not end in an
        // empty cause.
        std::string const why = server.error().cause ? ": " + server.error().cause.message() : std::string();
        complain(server.error() == ServerError::BadAddress ? "--listen: not an IP address: " + listen->first
                                                           : "cannot listen on " + flags.listen + why);
        return 1;
    }
    bound_port = (*server)->port();
    // Declared after the server, the metrics and the store, so it is destroyed before them. Its
    // callback reads all three, and moving this line above any of them would leave the callback
    // with dangling references during shutdown.
    std::unique_ptr<MetricsEndpoint> metrics_endpoint;
    if (!flags.metrics_listen.empty()) {
        // A bare port listens on loopback: the metrics are for this machine's scraper.
        auto where = flags.metrics_listen.find(':') == std::string::npos
            ? split_listen("127.0.0.1:" + flags.metrics_listen)
            : split_listen(flags.metrics_listen);
        if (!where) {
            complain("--metrics-listen wants ADDRESS:PORT or PORT, for example 127.0.0.1:9787");
            return 2;
        }
        std::string why;
        auto* running = server->get();
        metrics_endpoint = MetricsEndpoint::start(
            where->first, where->second,
            [&metrics, running, &store] {
                // The inner function appends the gauges to the text that render builds. They are
                // read from the server and the store at each call, so they show the state at that
                // moment and need no counter to be kept in step.
                return metrics.render([&](std::string& out) {
                    out += "# HELP lumora_open_connections Client connections open now.\n";
                    out += "# TYPE lumora_open_connections gauge\n";
                    out += "lumora_open_connections " + std::to_string(running->open_connections()) + "\n";
                    // A store that reports no pool leaves these gauges out altogether, instead of
                    // showing zeros that would look like an idle pool.
                    if (auto pool = store->pool_use()) {
                        out += "# HELP lumora_db_pool_connections Database connections of this process, by state.\n";
                        out += "# TYPE lumora_db_pool_connections gauge\n";
                        out += "lumora_db_pool_connections{state=\"in_use\"} " + std::to_string(pool->in_use) + "\n";
                        out += "lumora_db_pool_connections{state=\"idle\"} " + std::to_string(pool->idle) + "\n";
                        out += "# HELP lumora_db_pool_size Database connections this process may open.\n";
                        out += "# TYPE lumora_db_pool_size gauge\n";
                        out += "lumora_db_pool_size " + std::to_string(pool->size) + "\n";
                    }
                });
            },
            why);
        if (!metrics_endpoint) {
            complain("cannot listen for metrics on " + flags.metrics_listen + ": " + why);
            return 1;
        }
        std::fprintf(stderr, "lumora-server: metrics on %s port %u\n", where->first.c_str(),
                     static_cast<unsigned>(metrics_endpoint->port()));
    }
    // Printed after the metrics endpoint has started too, so this line means that both addresses
    // are in use by this process.
    std::fprintf(stderr, "lumora-server: listening on %s port %u\n", listen->first.c_str(),
                 static_cast<unsigned>(bound_port));
    (*server)->run();
    std::fprintf(stderr, "lumora-server: stopped\n");
    return 0;
}

}

namespace {

// Declares the options, parses the command line and hands over to one command, whose result
// becomes the exit status. The signal settings come first so that they hold for all three
// commands.
int run(int argc, char** argv)
{
    // A reader that goes away must not end the server: writes then fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit must fail the write (EFBIG), not end the server.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app { "lumora-server: the Lumora catalog server. Without a command it serves (the same as 'serve')." };
    app.set_version_flag("--version", std::string("lumora-server ") + LUMORA_VERSION);

    // CLI11 keeps references to these fields and writes to them during parse, so the struct must
    // live as long as `app`. capture_default_str copies the value a field has at that moment into
    // the help, which is why defaults are set before the options are added.
    ServeFlags serve_flags;
    app.add_option("--listen", serve_flags.listen, "address and port to listen on")->capture_default_str();
    app.add_option("--root", serve_flags.root, "folder of the static files")->capture_default_str();
    app.add_option("--db", serve_flags.db, "SQLite file (made when missing) or postgresql://user@host:port/dbname")
        ->capture_default_str();
    // No default is captured here or for --store-threads: the help would show 0, while the number
    // really used is worked out in serve.
    app.add_option("--db-connections", serve_flags.db_connections,
                   "PostgreSQL connections of this process (default: one per thread that reaches the store)");
    app.add_option("--store-threads", serve_flags.store_threads,
                   "threads that wait for the store (default: 4 on SQLite, 16 on PostgreSQL)");
    app.add_option("--maintainer-token-file", serve_flags.token_file,
                   "file holding the token that keyword changes must present (else $LUMORA_MAINTAINER_TOKEN)");
    app.add_option("--threads", serve_flags.threads, "threads serving connections")->capture_default_str();
    app.add_option("--max-connections", serve_flags.max_connections, "connections served at once; more are closed")
        ->capture_default_str();
    app.add_option("--render-cache", serve_flags.render_cache,
                   "folder of the pictures rendered at a size (default: .sized below the root)");
    app.add_option("--render-cache-mb", serve_flags.render_cache_mb, "megabytes the rendered pictures may take")
        ->capture_default_str();
    app.add_option("--render-threads", serve_flags.render_threads, "pictures rendered at once")->capture_default_str();
    app.add_option("--renders-waiting", serve_flags.renders_waiting,
                   "renders that may wait for a thread; beyond them 503 with Retry-After")
        ->capture_default_str();
    app.add_option("--max-connections-per-address", serve_flags.max_connections_per_address,
                   "connections one client address may hold at once (0: no limit; trusted proxies have none)")
        ->capture_default_str();
    app.add_option("--trusted-proxy", serve_flags.trusted_proxies,
                   "address or network of a proxy in front whose X-Real-IP / X-Forwarded-For name the client "
                   "(repeatable)");
    app.add_option("--likes-per-minute", serve_flags.likes_per_minute,
                   "likes one client address may send a minute after its burst; more get 429 (0: no limit)")
        ->capture_default_str();
    app.add_option("--like-burst", serve_flags.like_burst, "likes one client address may send at once")
        ->capture_default_str();
    app.add_option("--metrics-listen", serve_flags.metrics_listen,
                   "ADDRESS:PORT (or PORT, on 127.0.0.1) of a Prometheus metrics endpoint (default: none)");
    auto* serve_command = app.add_subcommand("serve", "serve the collections (the default)");
    serve_command->fallthrough();

    SeedOptions seed_options;
    // seed has --root and --db of its own, separate from those of the main command. "lumora-server
    // --root /a seed" therefore sets the folder for serving, and the seed still goes to the
    // default; "seed --root /a" is the form that reaches it. import works the same way.
    seed_options.root = default_root();
    seed_options.db = default_db();
    auto* seed_command = app.add_subcommand("seed", "make a sample collection drawn by code (idempotent)");
    seed_command->add_option("--root", seed_options.root, "folder of the static files")->capture_default_str();
    seed_command->add_option("--db", seed_options.db, "SQLite file or postgresql:// URI")->capture_default_str();
    seed_command->add_option("--collection", seed_options.collection, "collection word (letters and digits)")
        ->capture_default_str();
    seed_command->add_option("--pictures", seed_options.pictures, "pictures per set, identifiers 1 to N")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    seed_command
        ->add_option("--original-side", seed_options.original_side,
                     "side of the square originals drawn and kept (0: none, a quick collection)")
        ->capture_default_str()
        ->check(CLI::Range(0, 16384));
    seed_command->add_option("--other-apps-url", seed_options.other_apps_url, "https address written to OtherGames.txt")
        ->capture_default_str();

    ImportOptions import_options;
    import_options.root = default_root();
    import_options.db = default_db();
    auto* import_command = app.add_subcommand("import", "add pictures listed in a CSV manifest");
    import_command->add_option("--root", import_options.root, "folder of the static files")->capture_default_str();
    import_command->add_option("--db", import_options.db, "SQLite file or postgresql:// URI")->capture_default_str();
    // Unlike seed, import has no default collection: parsing fails without this option or without
    // the manifest, before anything is opened.
    import_command->add_option("--collection", import_options.collection, "collection word")->required();
    import_command
        ->add_option("--manifest", import_options.manifest,
                     "CSV file: path,KeyA,KeyB,KeyC per line (JPEG or PNG of any size)")
        ->required();

    // Zero subcommands are allowed because serving needs none; two, as in "seed import", are
    // refused.
    app.require_subcommand(0, 1);
    // Given as a function, so the text is put together when the help is printed and includes the
    // options of both subcommands.
    app.footer([&] { return "\n" + seed_command->help() + "\n" + import_command->help(); });

    try {
        app.parse(argc, argv);
    } catch (CLI::ParseError const& e) {
        // --help and --version arrive here as well, since CLI11 throws for them too. exit prints
        // what belongs to the case and returns 0 for those two and a failure code for a real
        // mistake.
        return app.exit(e);
    }

    // A subcommand converts to true when it was named on the command line.
    if (*seed_command) {
        return run_seed(seed_options);
    }
    if (*import_command) {
        return run_import(import_options);
    }
    // Reached both with the word serve and without any command; the two share the same flags.
    return serve(serve_flags);
}

}

int main(int argc, char** argv)
{
    // Anything left unhandled ends the server with a message and a failure status, not an abort.
    try {
        return run(argc, argv);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "lumora-server: %s\n", e.what());
        return 1;
    }
}
