#include "server/http/Reply.h"

namespace lumora::server {

std::uint64_t Reply::body_size() const
{
    if (auto const* text = std::get_if<std::string>(&body)) {
        return text->size();
    }
    if (auto const* shared = std::get_if<std::shared_ptr<std::string const>>(&body)) {
        return *shared ? (*shared)->size() : 0;
    }
    if (auto const* shared = std::get_if<SharedFile>(&body)) {
        return shared->size;
    }
    return std::get<OpenFile>(body).size;
}

Reply Reply::text(std::string body)
{
    Reply reply;
    reply.content_type = "text/plain; charset=utf-8";
    reply.body = std::move(body);
    return reply;
}

Reply Reply::status_only(unsigned status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

namespace {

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
    reply.allow = allow;
    return reply;
}

}
