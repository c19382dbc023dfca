// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/SizedPictures.h"

#include "server/core/OriginalFiles.h"
#include "server/fit/FitRenderer.h"
#include "server/http/EntityTag.h"

#include <cstdio>

namespace lumora::server {

namespace {

using protocol::PixelSize;
using protocol::SizedPathError;
using protocol::SizedPicturePath;

// Answers requests for originals and for pictures cut to a size, in up to two steps.
// answer_at_once() replies on the caller's thread if the original's record is known and plan()
// finds a reply ready; otherwise answer_later() queues the question for look_up(), which asks the
// store if need be and plans again. What must still be rendered goes to start_render(), which
// keeps the callbacks waiting for each key in m_running, and render() answers them together.
// m_known and m_running each have their own mutex, and callbacks are called with neither held.
constexpr std::size_t k_most_known = 65536;
constexpr std::size_t k_lookups_waiting = 512;
// Moves when the way pictures are rendered changes, so renders of an older way are not served.
constexpr std::string_view k_render_version = "1";

// 64-bit FNV-1a; the multiplication is meant to wrap. Reading the text as unsigned char keeps
// bytes above 127 from being sign-extended. The result goes into render keys and ETags, so a
// change here gives the same pictures new names.
std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    // Sixteen digits and the terminator. Leading zeros are kept, so every key has the same length:
    // 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// An address outside this route gets a 404, a malformed one within it a 400.
Reply refusal(SizedPathError error) { return error == SizedPathError::NotThisRoute ? not_found() : bad_request(); }

// The id holds no slash, so the last slash parts it from the collection and two originals cannot
// share a key. The render key begins with this text too.
std::string known_key(std::string const& collection, std::int32_t id) { return collection + "/" + std::to_string(id); }

}

// The store, the static files and the file cache are held by reference, so they must outlive this
// object.
SizedPictures::SizedPictures(CatalogStore& store, StaticFiles const& files, FileCache& file_cache,
                             SizedPictureOptions options)
    : m_store(store)
    , m_files(files)
    , m_file_cache(file_cache)
    , m_cache(options.cache_folder.empty() ? files.root_path() / ".sized" : options.cache_folder, options.cache_bytes)
    , m_lookups(2, k_lookups_waiting)
    , m_renders(options.render_threads, options.renders_waiting)
{
    FitRenderer::start_library();
    // Not fatal: when the cache keeps nothing, render() sends the picture from memory.
    if (!m_cache.usable()) {
        std::fprintf(stderr, "lumora-server: the folder of rendered pictures cannot be made; nothing is kept\n");
    }
}

bool SizedPictures::is_mine(RequestTarget const& target)
{
    auto const asked = parse(target);
    return asked.ok() || asked.error() != SizedPathError::NotThisRoute;
}

Result<SizedPictures::Asked, SizedPathError> SizedPictures::parse(RequestTarget const& target)
{
    std::span<std::string const> const segments(target.segments);
    auto sized = SizedPicturePath::parse(segments);
    // Only an address that is no sized picture at all is tried as an original; a malformed size
    // keeps its own error, so that the refusal fits it.
    if (sized || sized.error() != SizedPathError::NotThisRoute) {
        return sized ? Result<Asked, SizedPathError>(Asked { std::move(*sized) }) : sized.error();
    }
    auto original = SizedPicturePath::parse_original(segments);
    if (original) {
        return Asked { std::move(*original) };
    }
    return original.error();
}

SizedPictures::Question SizedPictures::question_of(IncomingRequest const& request, Asked asked)
{
    Question question { std::move(asked), std::nullopt };
    // Copied into a string of its own, because a queued question can outlive the request it came
    // from.
    if (request.if_none_match) {
        question.if_none_match = std::string(*request.if_none_match);
    }
    return question;
}

Reply SizedPictures::Headers::reply(unsigned status) const
{
    Reply reply = Reply::status_only(status);
    // A 304 has no body, so it names no content type, but it keeps the tag, the dates and the
    // sizes.
    reply.content_type = status == 304 ? std::string() : content_type;
    reply.etag = etag;
    reply.last_modified = modified;
    reply.cache_control = std::string(SizedPictures::cache_control);
    reply.headers = sizes;
    return reply;
}

std::optional<OriginalRecord> SizedPictures::known(std::string const& collection, std::int32_t id)
{
    std::lock_guard lock(m_known_mutex);
    auto it = m_known.find(known_key(collection, id));
    // Returns a copy made under the lock: a reference could be left dangling when another thread's
    // remember() clears the map.
    return it == m_known.end() ? std::nullopt : std::optional<OriginalRecord>(it->second);
}

void SizedPictures::remember(std::string const& collection, OriginalRecord const& record)
{
    std::lock_guard lock(m_known_mutex);
    // A full map is emptied rather than trimmed; the records dropped are simply read from the
    // store again when next asked for.
    if (m_known.size() >= k_most_known) {
        m_known.clear();
    }
    m_known.emplace(known_key(collection, record.id), record);
}

// Runs on the connection's thread as well as on the lookup threads, so it never renders. If
// `ready` is still empty on return, the caller has to have the picture made under `key`.
SizedPictures::Plan SizedPictures::plan(Question const& question, OriginalRecord const& record)
{
    bool const whole = std::holds_alternative<protocol::OriginalRequest>(question.asked);
    std::string const& collection = whole ? std::get<protocol::OriginalRequest>(question.asked).collection
                                          : std::get<protocol::SizedPictureRequest>(question.asked).collection;
    Plan plan;
    plan.original = original_file(collection, record.id, record.format).string();
    auto file = m_file_cache.open(plan.original);
    if (!file) {
        // The record may be known while its file is missing or refused: that is a 404, and only a
        // failure that may pass is a 503.
        plan.ready = file.error() == FileError::Unavailable ? service_unavailable() : not_found();
        return plan;
    }
    PixelSize const original_size { record.width, record.height };
    plan.served = whole
        ? original_size
        : SizedPicturePath::served_size(original_size, std::get<protocol::SizedPictureRequest>(question.asked).size);
    plan.headers.content_type = whole && record.format == OriginalFormat::Png ? "image/png" : "image/jpeg";
    plan.headers.modified = file->modified;
    plan.headers.sizes = {
        { protocol::served_size_header, SizedPicturePath::size_text(plan.served) },
        { protocol::original_size_header, SizedPicturePath::size_text(original_size) },
    };
    if (whole) {
        plan.headers.etag = file->etag;
    } else {
        // Built from the size served, not the size asked for, so requests that come down to the
        // same cut share one render. The file's tag is part of it, so a file with another tag gets
        // another key.
        plan.key = hex(fnv1a(known_key(collection, record.id) + "/" + SizedPicturePath::size_text(plan.served) + "/"
                             + file->etag + "/" + std::string(k_render_version)));
        plan.headers.etag = "\"" + plan.key + "\"";
    }
    // The tag comes from the inputs and not from the rendered bytes, so this can match even when
    // the render is no longer in the cache.
    if (question.if_none_match && if_none_match_hits(*question.if_none_match, plan.headers.etag)) {
        plan.ready = plan.headers.reply(304);
        return plan;
    }
    if (whole) {
        Reply reply = plan.headers.reply(200);
        reply.body = SharedFile { file->fd, file->size };
        plan.ready = std::move(reply);
        return plan;
    }
    if (auto cached = m_cache.find(plan.key)) {
        Reply reply = plan.headers.reply(200);
        reply.body = SharedFile { cached->fd, cached->size };
        plan.ready = std::move(reply);
    }
    return plan;
}

std::optional<Reply> SizedPictures::answer_at_once(IncomingRequest const& request, RequestTarget const& target)
{
    auto asked = parse(target);
    if (!asked) {
        return refusal(asked.error());
    }
    auto const& collection = std::holds_alternative<protocol::OriginalRequest>(*asked)
        ? std::get<protocol::OriginalRequest>(*asked).collection
        : std::get<protocol::SizedPictureRequest>(*asked).collection;
    auto const id = std::holds_alternative<protocol::OriginalRequest>(*asked)
        ? std::get<protocol::OriginalRequest>(*asked).id
        : std::get<protocol::SizedPictureRequest>(*asked).id;
    auto record = known(collection, id);
    if (!record) {
        return std::nullopt;
    }
    // `collection` refers into `asked` and must not be used after this move. The reply is empty
    // when a render is needed, which sends the caller to answer_later().
    return std::move(plan(question_of(request, std::move(*asked)), *record).ready);
}

void SizedPictures::answer_later(IncomingRequest const& request, RequestTarget const& target,
                                 std::function<void(Reply)> done)
{
    auto asked = parse(target);
    if (!asked) {
        done(refusal(asked.error()));
        return;
    }
    auto question = question_of(request, std::move(*asked));
    // The job holds the answer's callback; when it cannot be queued it is told at once.
    auto shared_done = std::make_shared<std::function<void(Reply)>>(std::move(done));
    if (!m_lookups.try_submit(
            [this, question = std::move(question), shared_done] { look_up(question, *shared_done); })) {
        (*shared_done)(service_unavailable());
    }
}

void SizedPictures::look_up(Question const& question, std::function<void(Reply)> const& done)
{
    bool const whole = std::holds_alternative<protocol::OriginalRequest>(question.asked);
    std::string const& collection = whole ? std::get<protocol::OriginalRequest>(question.asked).collection
                                          : std::get<protocol::SizedPictureRequest>(question.asked).collection;
    std::int32_t const id = whole ? std::get<protocol::OriginalRequest>(question.asked).id
                                  : std::get<protocol::SizedPictureRequest>(question.asked).id;
    // Looked for again, since another lookup may have stored the record while this question waited
    // in the queue.
    auto record = known(collection, id);
    if (!record) {
        auto stored = m_store.original(collection, id);
        if (!stored) {
            done(service_unavailable());
            return;
        }
        // The outer result tells whether the store could answer, the inner one whether it has the
        // original. A missing original is not remembered, so one added later is found.
        if (!*stored) {
            done(not_found());
            return;
        }
        record = **stored;
        remember(collection, *record);
    }
    auto made = plan(question, *record);
    if (made.ready) {
        done(std::move(*made.ready));
        return;
    }
    start_render(std::move(made), done);
}

void SizedPictures::start_render(Plan plan, std::function<void(Reply)> done)
{
    {
        std::lock_guard lock(m_renders_mutex);
        // The entry must exist before the job is queued, because render() takes it for granted
        // when it collects the askers. Of three requests for one key, the first makes the entry
        // and queues the render; the other two only add their callbacks.
        auto [running, first] = m_running.try_emplace(plan.key);
        running->second.push_back(std::move(done));
        if (!first) {
            return; // the render under way answers this one too
        }
    }
    auto shared = std::make_shared<Plan>(std::move(plan));
    if (m_renders.try_submit([this, shared] { render(*shared); })) {
        return;
    }
    // The queue is full. Others may have joined the entry since the lock was released, so all of
    // them are refused, and the entry goes so that the next request can try again.
    std::vector<std::function<void(Reply)>> waiting;
    {
        std::lock_guard lock(m_renders_mutex);
        auto running = m_running.find(shared->key);
        waiting = std::move(running->second);
        m_running.erase(running);
    }
    for (auto const& asker : waiting) {
        asker(service_unavailable());
    }
}

void SizedPictures::render(Plan const& plan)
{
    std::optional<CachedRender> cached;
    std::shared_ptr<std::string const> uncached;
    bool failed = false;
    // A descriptor of its own: the library reads it from its own offset.
    auto file = m_files.open_file(plan.original);
    if (!file) {
        failed = true;
    } else {
        auto jpeg = FitRenderer::render(file->fd.get(), plan.served);
        if (!jpeg) {
            std::fprintf(stderr, "lumora-server: %s at %s cannot be rendered: %s\n", plan.original.c_str(),
                         SizedPicturePath::size_text(plan.served).c_str(), FitRenderer::describe(jpeg.error()).c_str());
            failed = true;
        } else {
            cached = m_cache.add(plan.key, std::span<std::uint8_t const>(jpeg->data(), jpeg->size()));
            if (!cached) {
                // Not kept in the cache: the bytes are copied once into a shared string that
                // serves all the askers.
                uncached = std::make_shared<std::string const>(jpeg->begin(), jpeg->end());
            }
        }
    }
    std::vector<std::function<void(Reply)>> waiting;
    {
        // The entry is removed only after the cache had its chance to take the render: earlier
        // requests are in the list, and later ones can find the cached file. Taking the list out
        // lets the callbacks run without the lock.
        std::lock_guard lock(m_renders_mutex);
        auto running = m_running.find(plan.key);
        waiting = std::move(running->second);
        m_running.erase(running);
    }
    for (auto const& asker : waiting) {
        // A failure is not recorded, so a later request for the same key renders again.
        if (failed) {
            asker(server_error());
            continue;
        }
        Reply reply = plan.headers.reply(200);
        if (cached) {
            reply.body = SharedFile { cached->fd, cached->size };
        } else {
            reply.body = uncached;
        }
        asker(std::move(reply));
    }
}

}
