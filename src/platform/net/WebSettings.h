// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace lumora::net {

// Limits of every request. The transfer time-out bounds a whole request, connection included,
// so that no request waits forever; a value that is not positive means the default. The byte
// limits bound what one reply may hold in memory, by kind of request: a reply that passes its
// limit is cut off there and fails, so a body that never ends costs no more than the limit.
struct WebSettings {
    double connect_timeout_seconds = 10;
    double transfer_timeout_seconds = 30;
    // Text GETs: catalogs and link lists. A catalog of 100,000 pictures as the server writes it
    // (both addresses filled in) takes about 24 MiB; this leaves room for long keywords.
    std::size_t max_text_bytes = std::size_t { 64 } << 20;
    std::size_t max_picture_bytes = std::size_t { 32 } << 20;   // texture GETs, before decoding
    std::size_t max_form_reply_bytes = std::size_t { 1 } << 20; // replies of the query scripts
};

}
