// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/Reply.h"

#include <boost/beast/http/message.hpp>

#include <cstdint>
#include <string>

namespace lumora::server {

// The status line and headers of a reply, as Beast's response header: Server, Date, the reply's
// own fields, Content-Length when the reply has a body, and Connection as keep-alive requires.
boost::beast::http::response_header<> reply_header(Reply const& reply, unsigned version, bool keep_alive,
                                                   std::uint64_t length, bool with_length);

// The same written out, ending with the empty line, ready to go in front of the body.
std::string reply_head(Reply const& reply, unsigned version, bool keep_alive, std::uint64_t length, bool with_length);

// "100 Continue", the invitation to send a body.
std::string continue_head(unsigned version);

}
