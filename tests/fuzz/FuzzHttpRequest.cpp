// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// HTTP requests as the server reads and answers them: the bytes, delivered in pieces, go through
// the server's own request reader and router (a store and a folder of files in a temporary
// folder), and every request is answered or refused with a proper status.
#include "FuzzCheck.h"
#include "server/http/MaintainerToken.h"
#include "server/http/RequestReader.h"
#include "server/http/RequestTarget.h"
#include "server/http/Router.h"
#include "server/http/StaticFiles.h"
#include "server/store/SqliteStore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>

using namespace lumora;
using namespace lumora::server;

namespace {

// Made at the first input and removed at exit; never freed, as the exit handler needs them.
struct World {
    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<Router> router;
};
World* world = nullptr;

void remove_world() { std::filesystem::remove_all(world->folder); }

void put(std::filesystem::path const& file, std::string_view text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

Router& router()
{
    if (world)
        return *world->router;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-fuzz-http-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    world = new World { pattern, nullptr, nullptr };
    std::atexit(remove_world);
    auto store = SqliteStore::open(world->folder / "store.sqlite");
    FUZZ_REQUIRE(store.ok());
    world->store = std::move(*store);
    auto set = world->store->ensure_set("Lumora", SetKind::Phone);
    FUZZ_REQUIRE(set.ok());
    FUZZ_REQUIRE(
        world->store->add_pictures(*set, { { 1, 5, { "Sea", "Night", "Blue" } }, { 2, 0, { "Sky", "Sea", "Gold" } } })
            .ok());
    std::filesystem::path const root = world->folder / "root";
    put(root / "OtherGames.txt", "https://apps.lumora.example/");
    put(root / "WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall (1).jpg", "\xFF\xD8small");
    put(world->folder / "secret.txt", "outside the root");
    auto files = StaticFiles::open(root);
    FUZZ_REQUIRE(files.ok());
    world->router = std::make_unique<Router>(*world->store, std::move(*files), MaintainerToken("fuzz-token"));
    return *world->router;
}

std::optional<std::string_view> field(RequestReader::Request const& request, boost::beast::http::field name)
{
    auto found = request.find(name);
    if (found == request.end())
        return std::nullopt;
    return std::string_view(found->value());
}

IncomingRequest incoming_of(RequestReader::Request const& request)
{
    return { request.method_string(),
             request.target(),
             field(request, boost::beast::http::field::if_none_match),
             field(request, boost::beast::http::field::authorization),
             request.body(),
             field(request, boost::beast::http::field::accept_encoding) };
}

void check_reply(Reply const& reply, IncomingRequest const& request)
{
    FUZZ_REQUIRE(reply.status >= 200 && reply.status <= 599);
    // Nothing outside the static folder is ever served: a target that is not a clean path fails.
    if (reply.status < 300 && request.method == "GET")
        FUZZ_REQUIRE(RequestTarget::parse(request.target).ok());
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is how many bytes each read of the connection delivers.
    std::size_t const piece = 1 + data[0] % 64;
    std::string_view bytes = fuzz::as_text(data + 1, size - 1);
    Router& routes = router();
    RequestReader reader(4096, 8192);
    int requests = 0;
    for (;;) {
        auto progress = reader.advance();
        if (progress == RequestReader::Progress::NeedMore) {
            auto room = reader.prepare();
            if (bytes.empty() || room.size() == 0)
                break;
            std::size_t const n = std::min({ piece, room.size(), bytes.size() });
            std::memcpy(room.data(), bytes.data(), n);
            reader.commit(n);
            bytes.remove_prefix(n);
            continue;
        }
        if (progress == RequestReader::Progress::Refused) {
            FUZZ_REQUIRE(reader.refusal() >= 400 && reader.refusal() <= 599);
            break;
        }
        if (progress == RequestReader::Progress::Header) {
            if (auto refusal = routes.refusal_before_body(incoming_of(reader.request()))) {
                FUZZ_REQUIRE(refusal->status >= 400 && refusal->status <= 599);
                break;
            }
            continue;
        }
        IncomingRequest const request = incoming_of(reader.request());
        if (auto quick = routes.answer_at_once(request)) {
            check_reply(*quick, request);
        } else if (!routes.like_change(request)) {
            // Likes go to the server's queue of its own; everything else is answered here.
            check_reply(routes.handle(request), request);
        }
        if (++requests == 8)
            break;
        reader.next();
    }
    return 0;
}
