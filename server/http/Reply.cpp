// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/Reply.h"

namespace lumora::server {

// Gives the length that send() announces as Content-Length, so it must match the bytes that
// follow. For files it is the size stored beside the descriptor, not a fresh look at the file.
std::uint64_t Reply::body_size() const
{
    if (auto const* text = std::get_if<std::string>(&body)) {
        return text->size();
    }
    if (auto const* shared = std::get_if<std::shared_ptr<std::string const>>(&body)) {
        // A null shared text counts as an empty body, just as send() treats it.
        return *shared ? (*shared)->size() : 0;
    }
    if (auto const* shared = std::get_if<SharedFile>(&body)) {
        return shared->size;
    }
    // OpenFile is the one alternative left. A new body type needs its own branch above, or
    // std::get throws here.
    return std::get<OpenFile>(body).size;
}

bool accepts_gzip(std::optional<std::string_view> accept_encoding)
{
    if (!accept_encoding) {
        return false;
    }
    std::string_view rest = *accept_encoding;
    while (!rest.empty()) {
        auto const comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // The last item has no comma and must empty the rest explicitly: npos + 1 wraps to 0, so
        // substr would return the same list again and the loop would never end.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        auto const semicolon = item.find(';');
        std::string_view name = item.substr(0, semicolon);
        std::string_view weight = semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1);
        auto trim = [](std::string_view text) {
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
                text.remove_prefix(1);
            }
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
                text.remove_suffix(1);
            }
            return text;
        };
        name = trim(name);
        weight = trim(weight);
        // Setting bit 0x20 folds ASCII capitals to small letters, so "GZip" matches. The size is
        // tested first, which keeps the four indexes in range.
        bool const named = name.size() == 4 && (name[0] | 0x20) == 'g' && (name[1] | 0x20) == 'z'
            && (name[2] | 0x20) == 'i' && (name[3] | 0x20) == 'p';
        if (!named && name != "*") {
            continue;
        }
        // "q=0", "q=0.0", "q=0.000": refused; any other weight takes it.
        bool refused = false;
        // An item without a weight has an empty one here and so is accepted.
        if (weight.size() >= 2 && (weight[0] | 0x20) == 'q' && weight[1] == '=') {
            auto const value = weight.substr(2);
            // Refused when nothing but zeros and dots follows "q=": "0.000" is, "0.5" is not
            // because of its 5.
            refused = !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
        }
        return !refused;
    }
    return false;
}

Reply Reply::text(std::string body)
{
    Reply reply;
    reply.content_type = "text/plain; charset=utf-8";
    reply.body = std::move(body);
    return reply;
}

// The content type stays empty, so reply_header() writes no Content-Type, and the body is the
// variant's first alternative, an empty string.
Reply Reply::status_only(unsigned status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

namespace {

// The body repeats the status text with a line break, for example "Not Found" for a 404, as plain
// text.
Reply error_reply(unsigned status, std::string_view text)
{
    Reply reply = Reply::text(std::string(text) + "\n");
    reply.status = status;
    return reply;
}

}

Reply bad_request() { return error_reply(400, "Bad Request"); }
Reply forbidden() { return error_reply(403, "Forbidden"); }
Reply not_found() { return error_reply(404, "Not Found"); }
Reply server_error() { return error_reply(500, "Internal Server Error"); }
Reply service_unavailable()
{
    Reply reply = error_reply(503, "Service Unavailable");
    reply.retry_after = 1;
    return reply;
}

Reply too_many_requests(int retry_after)
{
    Reply reply = error_reply(429, "Too Many Requests");
    reply.retry_after = retry_after;
    return reply;
}

Reply method_not_allowed(std::string_view allow)
{
    Reply reply = error_reply(405, "Method Not Allowed");
    // Copied into the reply's own string, so the caller's view need only last for this call.
    reply.allow = allow;
    return reply;
}

}
