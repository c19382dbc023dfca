// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The server's request reader, fed the input as a connection would deliver it, in pieces whose
// sizes come from the input's first byte: whatever arrives, it holds no more than its bound,
// refuses with 400, 413, 431 or 501 only, gives no request whose body passes the limit, and
// stays refused once it has refused.
#include "FuzzCheck.h"
#include "server/http/RequestReader.h"

#include <algorithm>
#include <cstring>

using namespace lumora;

namespace {

constexpr std::size_t k_header_limit = 1024;
constexpr std::size_t k_body_limit = 2048;
constexpr std::size_t k_bound = k_header_limit + k_body_limit + std::size_t { 16 } * 1024;

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::size_t const piece = 1 + data[0] % 64;
    std::string_view input = fuzz::as_text(data + 1, size - 1);
    server::RequestReader reader(k_header_limit, k_body_limit);
    using Progress = server::RequestReader::Progress;
    bool refused = false;
    for (int requests = 0; requests < 64;) {
        auto const progress = reader.advance();
        FUZZ_REQUIRE(reader.buffered() <= k_bound);
        if (refused) {
            FUZZ_REQUIRE(progress == Progress::Refused);
            break;
        }
        if (progress == Progress::Refused) {
            auto const status = reader.refusal();
            FUZZ_REQUIRE(status == 400 || status == 413 || status == 431 || status == 501);
            refused = true;
            continue;
        }
        if (progress == Progress::Complete) {
            FUZZ_REQUIRE(reader.request().body().size() <= k_body_limit);
            reader.next();
            ++requests;
            continue;
        }
        if (progress == Progress::Header) {
            continue;
        }
        if (input.empty()) {
            break;
        }
        auto room = reader.prepare();
        if (room.size() == 0) {
            continue; // the next advance() refuses
        }
        std::size_t const n = std::min({ piece, input.size(), room.size() });
        std::memcpy(room.data(), input.data(), n);
        reader.commit(n);
        input.remove_prefix(n);
    }
    return 0;
}
