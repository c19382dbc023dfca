// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::net {

// How a request ended.
// Network: no connection, refused, time-out, name lookup, a transfer cut off, a request that could
//          not be sent at all. Http: the server answered with a status of 400 or more.
// Data: a texture body that is not a picture. Aborted: abort() was called (or the client went).
enum class WebError { None, Network, Http, Data, Aborted };

char const* web_error_name(WebError);

}
