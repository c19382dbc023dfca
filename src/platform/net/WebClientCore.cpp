// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/net/WebClientCore.h"

#include "platform/core/Log.h"
#include "platform/net/WebClient.h"
#include "platform/store/DiskCache.h"

#include <algorithm>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <unistd.h>
#include <cmath>
#include <mutex>
#include <new>
#include <thread>

namespace lumora::net {

namespace {

// Saturates at a day, so a huge value never wraps into a tiny one.
long milliseconds_or(double seconds, double fallback)
{
    // NaN, infinity, zero and negative values take the fallback, so a connect timeout of 0 becomes
    // 10 seconds.
    if (!std::isfinite(seconds) || seconds <= 0)
        seconds = fallback;
    // The lower bound matters as much as the upper: 0.0004 s is 0.4 ms and would round to 0, which
    // curl reads as no limit of the caller's own. It becomes 1 ms instead.
    double const milliseconds = std::clamp(seconds * 1000, 1.0, 86'400'000.0);
    return static_cast<long>(std::llround(milliseconds));
}

// The shift rounds down, so a limit of 1.5 MiB reads "1 MiB".
std::string mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// A refused body in the words of the request's error and the log line.
template<typename Refusal>
std::string describe(Refusal refusal, std::size_t max_body)
{
    // Refusal is a deduced type because the enum sits in a private struct of WebClientCore, which
    // a free function cannot name.
    if (refusal == Refusal::OutOfMemory)
        return "out of memory for the reply";
    return "reply larger than " + mebibytes(max_body);
}

// A header name is a token; neither part may carry a line break that would start a header of its own.
bool valid_header(std::string const& name, std::string const& value)
{
    auto token = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    };
    // The explicit length 3 keeps the NUL in the set. A NUL has to be refused too, since
    // configure() passes the line on as a C string, which would end there.
    return !name.empty() && std::all_of(name.begin(), name.end(), token)
        && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

void global_init()
{
    // Shared by all clients of the process: the first constructor initialises curl, later ones
    // pass straight through.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}

// Room for the whole body at once, when its length can be told: the length announced, grown by how
// much the bytes that came so far grew in decoding (a compressed catalog grows twentyfold). Growing
// a large body piece by piece would copy it over and over.
void WebClientCore::reserve_body(Transfer& t, std::size_t needed)
{
    curl_off_t announced = -1;
    curl_off_t received = 0;
    // Without a usable length (a chunked reply announces none) nothing is reserved, and the string
    // grows in its usual way.
    if (!t.easy || curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK
        || curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &received) != CURLE_OK || announced <= 0 || received <= 0
        || received > announced)
        return;
    // With 1,000,000 bytes announced, 16,000 received and 320,000 needed so far, the growth is 20
    // and the estimate 21,250,000 bytes, one sixteenth of it as slack.
    double const growth = static_cast<double>(needed) / static_cast<double>(received);
    double const whole = static_cast<double>(announced) * growth * 1.0625;
    // An estimate above the limit is no reason to refuse the body, since the growth may flatten
    // later. append_body() enforces the limit on real bytes.
    if (whole > static_cast<double>(t.max_body) || whole < static_cast<double>(needed))
        return;
    // At least doubling keeps the copying bounded when the estimate creeps up from one call to the
    // next. A failed allocation here is caught in append_body().
    t.body.reserve(std::max(static_cast<std::size_t>(whole), 2 * t.body.capacity()));
}

// Keeps what came, unless it would pass the request's limit or memory runs out: then the body is
// let go and returning short makes curl end the transfer at once.
std::size_t WebClientCore::append_body(char* data, std::size_t size, std::size_t count, void* transfer)
{
    // curl calls this from inside curl_multi_perform(), and no exception may pass through its C
    // code, hence the catch below.
    auto& t = *static_cast<Transfer*>(transfer);
    std::size_t const bytes = size * count;
    // Checked before appending, so the body never holds more than max_body bytes, counted after
    // decoding.
    if (t.body.size() + bytes > t.max_body) {
        t.refused = Transfer::Refusal::TooLarge;
        // Swapping with an empty string gives the memory back at once; clear() could keep the
        // capacity.
        std::string().swap(t.body);
        return 0;
    }
    try {
        // The estimate is made only when the string would have to grow anyway, not for each piece
        // that arrives.
        if (t.body.size() + bytes > t.body.capacity())
            reserve_body(t, t.body.size() + bytes);
        t.body.append(data, bytes);
    } catch (std::bad_alloc const&) {
        t.refused = Transfer::Refusal::OutOfMemory;
        std::string().swap(t.body);
        return 0;
    }
    return bytes;
}

std::size_t WebClientCore::max_body(Kind kind) const
{
    switch (kind) {
    case Kind::Text: return m_settings.max_text_bytes;
    case Kind::Texture: return m_settings.max_picture_bytes;
    case Kind::Form: return m_settings.max_form_reply_bytes;
    }
    return 0;
}

WebClientCore::WebClientCore(WebSettings settings) : m_settings(settings)
{
    global_init();
    m_multi = curl_multi_init();
    // hardware_concurrency() may return 0 when unknown, which still gives one worker. 2 cores give
    // 1, 8 give 4, and 16 stay at 4.
    unsigned const workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    CURLM* multi = m_multi;
    // Non-blocking, because poll() reads it on each call, mostly with nothing written, and must
    // not hang there.
    m_decoded_fd = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    int const decoded = m_decoded_fd.get();
    // The callback runs on worker threads, so it captures the two plain values and not this.
    // curl_multi_wakeup() may be called from another thread and ends the wait inside poll(); the
    // descriptor ends a wait that was set up through watch().
    m_pool = std::make_unique<DecodePool>(workers, [multi, decoded] {
        curl_multi_wakeup(multi);
        if (decoded >= 0) {
            std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(decoded, &one, sizeof one);
        }
    });
}

void WebClientCore::watch(WaitSet& set) const
{
    if (m_transfers.empty())
        return;
    set.watch(m_decoded_fd.get(), POLLIN);
    // A transfer that could not start has no socket to wait for. A zero wait lets the next poll()
    // report it at once.
    for (auto const& [id, t] : m_transfers)
        if (!t->failed_to_start.empty())
            return set.at_most(std::chrono::milliseconds(0));
    fd_set read, write, other;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&other);
    int highest = -1;
    // Without the socket list there is nothing to wait on, so come back soon instead of sleeping
    // through activity.
    if (curl_multi_fdset(m_multi, &read, &write, &other, &highest) != CURLM_OK)
        return set.at_most(std::chrono::milliseconds(10));
    // Translates curl's select() sets into poll events. With no sockets highest stays -1 and the
    // loop does not run.
    for (int fd = 0; fd <= highest; ++fd) {
        short events = (FD_ISSET(fd, &read) ? POLLIN : 0) | (FD_ISSET(fd, &write) ? POLLOUT : 0)
            | (FD_ISSET(fd, &other) ? POLLPRI : 0);
        if (events)
            set.watch(fd, events);
    }
    // curl leaves -1 when it has no timer pending; 0 means that it wants to be called right away.
    long timeout = -1;
    curl_multi_timeout(m_multi, &timeout);
    if (timeout >= 0)
        set.at_most(std::chrono::milliseconds(timeout));
    // No socket yet for a transfer (a name being resolved): curl asks to be looked at again
    // shortly. Pictures being decoded wake the wait through their own descriptor.
    else if (highest < 0
             && std::any_of(m_transfers.begin(), m_transfers.end(), [](auto const& t) { return t.second->easy; }))
        set.at_most(std::chrono::milliseconds(100));
}

WebClientCore::~WebClientCore()
{
    // The order matters: aborting needs both the pool and the multi handle, and the workers call
    // curl_multi_wakeup(), so the pool goes before the handle is cleaned up. The descriptor they
    // write to is a member and outlives this body.
    abort_all();
    m_pool.reset();
    curl_multi_cleanup(m_multi);
}

// Returns why the transfer could not start, or "" once it runs. Whatever was set up before a
// failure stays in the Transfer, and release_easy() frees it when the failure is delivered.
std::string WebClientCore::configure(Transfer& t, std::string const& url, Pairs const& headers)
{
    for (auto const& [name, value] : headers) {
        if (!valid_header(name, value))
            return "invalid request header \"" + name + "\"";
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    if (t.kind == Kind::Form)
        // curl would otherwise hold larger bodies back waiting for "100 Continue".
        t.headers = curl_slist_append(t.headers, "Expect:");

    t.easy = curl_easy_init();
    if (!t.easy)
        return "could not start a transfer";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // curl keeps this address, as it does those of the error buffer and the write target below.
    // The Transfer must therefore stay where it is, which the unique_ptr in m_transfers ensures
    // even when the map rehashes.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // A reply that announces more than the limit is refused before its body comes.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.max_body));
    // Replies may come gzip-compressed (the catalog server sends its catalogs so); curl decodes
    // them, and the limit above holds for the decoded bytes (append_body).
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, milliseconds_or(m_settings.connect_timeout_seconds, 10));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, milliseconds_or(m_settings.transfer_timeout_seconds, 30));
    // The machine itself is never reached through a proxy from the environment.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
    // A redirect is not followed: the 3xx reply itself comes back through finish_transfer(),
    // without an error and without being stored.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Lumora/0.1");
    if (t.headers)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    if (t.kind == Kind::Form) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.form_body.size()));
        // curl does not copy these bytes, so form_body must stay unchanged until the handle is
        // released. The size set above lets the body contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.form_body.c_str());
    }
    // The handle never joined the multi handle, so it is cleaned up here and nulled;
    // release_easy() then has only the header list left to free.
    if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        t.easy = nullptr;
        return "could not start a transfer";
    }
    return {};
}

WebRequestRef WebClientCore::start(Kind kind, std::string url, Pairs const& headers, std::string form_body,
                                   gfx::Fit fit)
{
    std::uint64_t const id = m_next_id++;
    auto request = WebRequest::make(url, weak_from_this(), id);
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    // A plain pointer: the caller's reference keeps the request alive, and its destructor calls
    // forget(), which drops this transfer before the pointer could dangle.
    transfer->request = request.get();
    transfer->kind = kind;
    transfer->max_body = max_body(kind);
    transfer->fit = fit;
    // Has to be in place before configure(), which gives curl a pointer into it.
    transfer->form_body = std::move(form_body);
    // A failure is not reported here. harvest() delivers it on the next poll(), so callers see
    // every error in the same way.
    transfer->failed_to_start = configure(*transfer, url, headers);
    m_transfers.emplace(id, std::move(transfer));
    return request;
}

WebRequestRef WebClientCore::start_cached(Kind kind, std::string url, gfx::Fit fit, std::chrono::seconds fresh_for)
{
    if (!m_cache)
        return start(kind, std::move(url), {}, {}, fit);
    auto hit = m_cache->find(url);
    if (!hit) {
        auto request = start(kind, url, {}, {}, fit);
        // Setting this after start() is early enough, since the reply is handled only inside
        // poll().
        m_transfers.at(request->m_id)->keep_reply = true;
        return request;
    }
    WebRequestRef request;
    Transfer& t = add_transfer(kind, url, request, fit);
    t.from_disk = true;
    request->m_from_cache = true;
    if (kind == Kind::Texture) {
        // The kept bytes are decoded by the pool like a downloaded picture, and harvest() uses
        // from_disk to tell the two apart. Only the bytes are moved out of hit; its etag is still
        // needed below.
        t.decoding = true;
        m_pool->submit(t.id, std::move(hit->bytes), url, fit);
    } else {
        t.body = std::move(hit->bytes);
        t.served = true;
    }
    // For once_per_run, insert() reports true only the first time an address comes by, so later
    // hits are not checked again. Otherwise age decides: with fresh_for at 3600 s, a copy
    // validated 3600 s ago is stale and one of 3599 s is not.
    bool const stale = fresh_for == WebClient::once_per_run ? m_checked_this_run.insert(url).second
                                                            : std::time(nullptr) - hit->validated >= fresh_for.count();
    if (stale)
        revalidate(kind, url, hit->etag);
    return request;
}

WebRequestRef WebClientCore::start_checked(std::string url)
{
    // Unlike start_cached(), this always asks the server and holds the kept copy back until the
    // answer is known. A copy without an ETag leads to a plain GET and can still stand in on
    // failure.
    auto hit = m_cache ? m_cache->find(url) : std::nullopt;
    Pairs headers;
    if (hit && !hit->etag.empty())
        headers.emplace_back("If-None-Match", hit->etag);
    auto request = start(Kind::Text, url, headers, {});
    Transfer& t = *m_transfers.at(request->m_id);
    t.keep_reply = m_cache != nullptr;
    if (hit)
        t.kept = std::move(hit->bytes);
    return request;
}

bool WebClientCore::kept_copy_stands_in(Transfer& t)
{
    // The caller must have set the error text already, as it goes into the log. On true, deliver()
    // has destroyed t, so the caller must return without touching it; on false nothing has
    // changed.
    if (!t.kept)
        return false;
    WebRequest& r = *t.request;
    log_line("web: " + r.m_url + " failed (" + r.m_error_text + "); the kept copy stands in");
    r.m_text = std::move(*t.kept);
    r.m_body_complete = true;
    r.m_from_cache = true;
    r.m_kept_copy_stands_in = true;
    deliver(t.id);
    return true;
}

// Registers a transfer without a curl handle; the caller fills it from disk or calls configure().
// The caller must hold on to request, because the transfer only points to it.
WebClientCore::Transfer& WebClientCore::add_transfer(Kind kind, std::string const& url, WebRequestRef& request,
                                                     gfx::Fit fit)
{
    std::uint64_t const id = m_next_id++;
    request = WebRequest::make(url, weak_from_this(), id);
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = request.get();
    transfer->kind = kind;
    transfer->max_body = max_body(kind);
    transfer->fit = fit;
    return *m_transfers.emplace(id, std::move(transfer)).first->second;
}

// Asks the server whether the kept copy is still current; a changed reply replaces it for the
// next use. Nothing waits for the answer.
void WebClientCore::revalidate(Kind kind, std::string const& url, std::string const& etag)
{
    WebRequestRef request;
    // Run as Text so that the reply is never decoded, even for a picture. The limit is then put
    // back to that of the real kind: 32 MiB by default for a picture, not 64.
    Transfer& t = add_transfer(Kind::Text, url, request, {});
    t.max_body = max_body(kind);
    t.revalidation = request;
    Pairs headers;
    if (!etag.empty())
        headers.emplace_back("If-None-Match", etag);
    t.failed_to_start = configure(t, url, headers);
}

void WebClientCore::finish_revalidation(Transfer& t, long status, std::string etag)
{
    std::string const& url = t.request->m_url;
    // Any other status, such as 404 or 500, leaves the kept copy as it is.
    if (status == 304)
        m_cache->confirm(url);
    else if (status >= 200 && status < 300)
        m_cache->store(url, t.body, std::move(etag));
}

// A kept copy that is not a picture after all: forget it and fetch the picture instead.
void WebClientCore::refetch(Transfer& t)
{
    log_line("web: the kept copy is not a picture, fetching it again: " + t.request->m_url);
    m_cache->remove(t.request->m_url);
    // The same transfer and request go on, so the caller notices nothing but the delay. With
    // from_disk off, a second undecodable body ends as a Data error instead of another round.
    t.decoding = false;
    t.from_disk = false;
    t.keep_reply = true;
    t.request->m_from_cache = false;
    t.failed_to_start = configure(t, t.request->m_url, {});
}

std::string WebClientCore::reply_etag(CURL* easy) const
{
    curl_header* header = nullptr;
    // The header struct belongs to the easy handle, so this must run before release_easy(). The -1
    // picks the last request made on the handle.
    if (curl_easy_header(easy, "ETag", 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header || !header->value)
        return {};
    std::string value = header->value;
    // The value is sent back later as If-None-Match, where a line break would make configure()
    // refuse the check.
    return value.find_first_of("\r\n") == std::string::npos ? value : std::string();
}

void WebClientCore::release_easy(Transfer& t)
{
    // May be called repeatedly, since each pointer is nulled once freed. The handle leaves the
    // multi handle before its cleanup, and the header list goes last because the handle refers to
    // it.
    if (t.easy) {
        curl_multi_remove_handle(m_multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    if (t.headers) {
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }
}

void WebClientCore::forget(std::uint64_t id)
{
    // An unknown id is fine. The request itself is not touched, since this may be running from its
    // destructor.
    auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    if (it->second->decoding)
        m_pool->cancel(id);
    release_easy(*it->second);
    m_transfers.erase(it);
}

void WebClientCore::abort_all()
{
    // The map is emptied first, and each request is marked done before the local copy dies. A
    // revalidation's request, owned by its transfer, thus does not call forget() when it is
    // destroyed.
    auto transfers = std::exchange(m_transfers, {});
    for (auto& [id, t] : transfers) {
        if (t->decoding)
            m_pool->cancel(id);
        release_easy(*t);
        t->request->mark_aborted();
    }
}

void WebClientCore::poll(std::chrono::milliseconds max_wait)
{
    // The counter is reset before finished pictures are collected. One that finishes in between
    // causes a spare wake-up at worst; resetting afterwards could swallow its signal.
    if (m_decoded_fd.valid()) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto drained = ::read(m_decoded_fd.get(), &count, sizeof count);
    }
    if (m_transfers.empty())
        return;
    int running = 0;
    curl_multi_perform(m_multi, &running);
    // Waits only when nothing ended in the first pass, so results already there are never held up.
    if (harvest() || max_wait.count() <= 0 || m_transfers.empty())
        return;
    // Also returns when a worker calls curl_multi_wakeup(). A single wait is capped at a minute,
    // which keeps the value within an int.
    curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(std::min<long long>(max_wait.count(), 60'000)), nullptr);
    curl_multi_perform(m_multi, &running);
    harvest();
}

// Hands over everything that ended since the last call; true when anything did.
bool WebClientCore::harvest()
{
    bool any = false;

    // Ids are collected first because deliver() erases from the map, which would break a loop
    // running over it. The served texts below are handled the same way.
    std::vector<std::uint64_t> unstarted;
    for (auto const& [id, t] : m_transfers)
        if (!t->failed_to_start.empty())
            unstarted.push_back(id);
    for (auto id : unstarted) {
        auto& t = *m_transfers.at(id);
        t.request->m_error = WebError::Network;
        t.request->m_error_text = t.failed_to_start;
        if (!kept_copy_stands_in(t))
            deliver(id);
        any = true;
    }

    std::vector<std::uint64_t> served;
    for (auto const& [id, t] : m_transfers)
        if (t->served)
            served.push_back(id);
    for (auto id : served) {
        auto& t = *m_transfers.at(id);
        // No server answered, but a kept copy reads like a successful reply.
        t.request->m_status = 200;
        t.request->m_text = std::move(t.body);
        t.request->m_body_complete = true;
        deliver(id);
        any = true;
    }

    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t)
            continue;
        // The result is passed by value, as finish_transfer() removes the handle and the message
        // is invalid from then on. A picture that only moves on to decoding counts as ended here
        // too.
        finish_transfer(*t, message->data.result);
        any = true;
    }

    for (auto& finished : m_pool->take_finished()) {
        auto it = m_transfers.find(finished.id);
        if (it == m_transfers.end())
            continue; // its request went away while the picture was decoded
        WebRequest& r = *it->second->request;
        if (finished.texture) {
            r.m_texture = std::move(finished.texture);
            if (it->second->from_disk) {
                r.m_status = 200;
                r.m_body_complete = true;
            }
        } else if (it->second->from_disk) {
            refetch(*it->second);
            continue;
        } else {
            // finish_transfer() stored the reply before it was decoded, so bytes that turn out not
            // to be a picture are taken out again.
            if (it->second->keep_reply)
                m_cache->remove(r.m_url);
            r.m_error = WebError::Data;
            r.m_error_text = finished.error;
        }
        deliver(finished.id);
        any = true;
    }
    return any;
}

void WebClientCore::finish_transfer(Transfer& t, CURLcode code)
{
    // Everything needed from the easy handle is read before release_easy() below. The error text
    // survives because its buffer lies in the Transfer.
    WebRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // The length announced is that of the bytes on the wire, compressed or not; the body is kept
    // decoded, so it is held against the count of the bytes that came.
    curl_off_t received = 0;
    curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    std::string etag = t.keep_reply || t.revalidation || t.kind == Kind::Text ? reply_etag(t.easy) : std::string();
    release_easy(t);

    r.m_status = status;
    if (t.kind == Kind::Text && !t.revalidation)
        r.m_etag = etag;
    // curl stopped at the announced length, before append_body() saw a byte, so the refusal is
    // recorded here.
    if (code == CURLE_FILESIZE_EXCEEDED)
        t.refused = Transfer::Refusal::TooLarge;
    // Comes before the check of code: a cut by append_body() reaches curl as a mere write error,
    // while refused knows the real reason.
    if (t.refused != Transfer::Refusal::None) {
        std::string const why = describe(t.refused, t.max_body);
        log_line("web: transfer cut: " + why + ": " + r.m_url);
        r.m_error = WebError::Network;
        r.m_error_text = why;
        r.m_body_complete = false;
        if (kept_copy_stands_in(t))
            return;
        return deliver(t.id);
    }
    if (code != CURLE_OK) {
        r.m_error = WebError::Network;
        // curl does not fill the buffer for every failure, so its general text for the code is the
        // substitute.
        r.m_error_text = t.error[0] ? t.error : curl_easy_strerror(code);
        r.m_text = std::move(t.body);
        r.m_body_complete = false;
        if (kept_copy_stands_in(t))
            return;
        return deliver(t.id);
    }
    // A gzip reply that announced 1,000 bytes is complete when 1,000 came, even if the body now
    // holds 20,000. Without an announced length, curl's normal end is enough.
    r.m_body_complete = announced < 0 || received == announced;
    if (t.revalidation) {
        // A body cut short must not replace a good copy.
        if (r.m_body_complete)
            finish_revalidation(t, status, std::move(etag));
        return deliver(t.id);
    }
    bool const keep = t.keep_reply && m_cache && r.m_body_complete && status >= 200 && status < 300;
    if (status == 304 && t.kept) {
        m_cache->confirm(r.m_url);
        r.m_text = std::move(*t.kept);
        r.m_body_complete = true;
        r.m_from_cache = true;
        return deliver(t.id);
    }
    if (status >= 400) {
        r.m_error = WebError::Http;
        r.m_error_text = "HTTP " + std::to_string(status);
        r.m_text = std::move(t.body);
        if (kept_copy_stands_in(t))
            return;
        return deliver(t.id);
    }
    // Has to come before the body is moved into the pool or the request.
    if (keep)
        m_cache->store(r.m_url, t.body, std::move(etag));
    if (t.kind == Kind::Texture) {
        // The request is not done yet: the transfer stays in the map without a curl handle until
        // harvest() gets the picture. The flag lets forget() and abort_all() cancel the decoding.
        t.decoding = true;
        m_pool->submit(t.id, std::move(t.body), r.m_url, t.fit);
        return;
    }
    r.m_text = std::move(t.body);
    deliver(t.id);
}

void WebClientCore::deliver(std::uint64_t id)
{
    // The id must still be in the map. m_done is set before the erase because a revalidation's
    // transfer may hold the last reference, and an unfinished request would call forget() from its
    // destructor in the middle of it.
    auto it = m_transfers.find(id);
    it->second->request->m_done = true;
    release_easy(*it->second);
    m_transfers.erase(it);
}

}
