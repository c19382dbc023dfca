// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/QueryScripts.h"

#include "protocol/Keyword.h"
#include "protocol/Scripts.h"

#include <charconv>
#include <limits>

namespace lumora::server {

namespace {

// Decimal digits with an optional "-", nothing else, within int32.
std::optional<std::int32_t> parse_id(std::optional<std::string_view> text)
{
    // A missing field and an empty one give the same result, so callers can't tell them apart.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    auto const* end = text->data() + text->size();
    auto const [stop, error] = std::from_chars(text->data(), end, value);
    // Both checks are needed: "2147483648" reports an out-of-range error, while "12a" converts to
    // 12 without one and only shows by stopping at the "a".
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

enum class CountError { NotANumber };

// "toplamResim": none (all) when absent, empty, 0 or below; a number too large for any set is all too.
Result<std::optional<std::int64_t>, CountError> parse_count(std::optional<std::string_view> text)
{
    if (!text || text->empty()) {
        return std::optional<std::int64_t> {};
    }
    std::string_view digits = *text;
    bool const negative = digits.front() == '-';
    if (negative) {
        digits.remove_prefix(1);
    }
    // A lone "-" has nothing left after the sign is taken off and is refused, unlike an empty
    // field, which asks for all.
    if (digits.empty()) {
        return CountError::NotANumber;
    }
    // Checking each character here, before the conversion, refuses "--5": with one sign removed,
    // from_chars would accept the remaining "-5". It also means that a conversion error further
    // down can only be an overflow.
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return CountError::NotANumber;
        }
    }
    std::int64_t value = 0;
    auto const [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "-5", "0" and "99999999999999999999" all end here as none. An overflow is deliberately not a
    // NotANumber, because the text was a proper number.
    if (negative || error != std::errc() || stop != digits.data() + digits.size() || value <= 0) {
        return std::optional<std::int64_t> {};
    }
    return std::optional<std::int64_t> { value };
}

// A keyword a maintainer sets holds at most 64 characters (code points of valid UTF-8). An empty
// one stays allowed: the keyword editor sends it to clear a keyword.
bool has_keyword_length(std::string_view keyword)
{
    std::size_t characters = 0;
    for (unsigned char c : keyword) {
        // Adds 1 for each byte that does not have the form 10xxxxxx, which UTF-8 uses for the
        // later bytes of a character. "ş" is C5 9F: C5 counts, 9F does not, so two bytes make one
        // character.
        characters += (c & 0xC0) != 0x80;
    }
    return characters <= 64;
}

// Busy becomes a 503 with a Retry-After of one second, so the client may try again; other store
// errors become a plain 500.
Reply store_failure(StoreError const& error)
{
    return error == StoreError::Busy ? service_unavailable() : server_error();
}

}

// Looks the name up by exact, case-sensitive comparison. The pointer refers to a static table, so
// it stays valid for the life of the program.
QueryScripts::Script const* QueryScripts::find(std::string_view script)
{
    namespace names = protocol::scripts;
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // Script. needs_token is false unless a row says otherwise, so a new script for maintainers
    // must state true here.
    static constexpr Script table[] = {
        { names::like, [](QueryScripts& s, FormFields const& form) { return s.change_likes(form, +1); } },
        { names::unlike, [](QueryScripts& s, FormFields const& form) { return s.change_likes(form, -1); } },
        { names::details, [](QueryScripts& s, FormFields const& form) { return s.details(form); } },
        { names::popular, [](QueryScripts& s, FormFields const& form) { return s.popular(form); } },
        { names::keyword[0], [](QueryScripts& s, FormFields const& form) { return s.set_keyword(form, 0); }, true },
        { names::keyword[1], [](QueryScripts& s, FormFields const& form) { return s.set_keyword(form, 1); }, true },
        { names::keyword[2], [](QueryScripts& s, FormFields const& form) { return s.set_keyword(form, 2); }, true },
    };
    for (Script const& entry : table) {
        if (entry.name == script) {
            return &entry;
        }
    }
    return nullptr;
}

bool QueryScripts::knows(std::string_view script) { return find(script) != nullptr; }

// The order decides the answer: an unknown name is 404 whatever its method, a known one without
// POST is 405, and only then does the token matter, giving 403.
std::optional<Reply> QueryScripts::refusal_before_body(std::string_view name, IncomingRequest const& request) const
{
    Script const* script = find(name);
    if (!script) {
        return not_found();
    }
    if (request.method != "POST") {
        return method_not_allowed("POST");
    }
    // A maintainer's script is refused before anything of it is read.
    if (script->needs_token && !m_token.accepts(request.authorization)) {
        return forbidden();
    }
    return std::nullopt;
}

Reply QueryScripts::run(std::string_view name, IncomingRequest const& request)
{
    // The checks run here too, so a caller that skipped refusal_before_body still cannot reach a
    // handler without the token.
    if (auto refusal = refusal_before_body(name, request)) {
        return std::move(*refusal);
    }
    // Cannot be null: an unknown name has already returned 404 above, and the table never changes.
    Script const* script = find(name);
    auto const form = FormFields::parse(request.body);
    if (!form) {
        return bad_request();
    }
    return script->handler(*this, *form);
}

// Has three outcomes: a store error, success without a set, and success with one. Callers must
// test the result itself before they look at the optional inside it.
Result<std::optional<PictureSet>, StoreError> QueryScripts::table(FormFields const& form)
{
    auto const name = form.get(protocol::fields::table);
    if (!name) {
        return std::optional<PictureSet> {};
    }
    return m_store.find_set(*name);
}

Reply QueryScripts::change_likes(FormFields const& form, int delta)
{
    auto set = table(form);
    // The store's failure is answered before the id is judged, so a busy store gives 503 even when
    // the id is malformed too.
    if (!set) {
        return store_failure(set.error());
    }
    auto const id = parse_id(form.get(protocol::fields::id));
    // An empty optional covers both a missing set name and one the store does not know; either is
    // a 400.
    if (!*set || !id) {
        return bad_request();
    }
    return like_reply(m_store.change_likes(**set, *id, delta));
}

// A store error becomes 503 or 500. Success without a number is still a 200, with an empty body,
// and only a number goes through the protocol's formatting.
Reply QueryScripts::like_reply(Result<std::optional<std::int32_t>, StoreError> const& outcome)
{
    if (!outcome) {
        return store_failure(outcome.error());
    }
    if (!*outcome) {
        return Reply::text("");
    }
    return Reply::text(protocol::like_reply(**outcome));
}

// Works without m_store, being static, and reports no reason for a none. Its script names and
// deltas repeat the first two rows of the table in find(), so the two places must change together.
std::optional<LikeChange> QueryScripts::like_change(
    std::string_view script, IncomingRequest const& request,
    std::function<std::optional<PictureSet>(std::string_view)> const& known_set)
{
    // Zero doubles as the mark for a script that is neither like nor unlike, since a real change
    // is +1 or -1.
    int delta = 0;
    if (script == protocol::scripts::like) {
        delta = +1;
    } else if (script == protocol::scripts::unlike) {
        delta = -1;
    }
    if (delta == 0 || request.method != "POST") {
        return std::nullopt;
    }
    auto const form = FormFields::parse(request.body);
    if (!form) {
        return std::nullopt;
    }
    auto const name = form->get(protocol::fields::table);
    auto const id = parse_id(form->get(protocol::fields::id));
    if (!name || !id) {
        return std::nullopt;
    }
    // Asked last, so known_set is called only for a POST with a set name and a valid id.
    auto set = known_set(*name);
    if (!set) {
        return std::nullopt;
    }
    return LikeChange { std::move(*set), *id, delta };
}

Reply QueryScripts::details(FormFields const& form)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    auto const id = parse_id(form.get(protocol::fields::id));
    if (!*set || !id) {
        return bad_request();
    }
    auto picture = m_store.picture(**set, *id);
    if (!picture) {
        return store_failure(picture.error());
    }
    // A picture that is not there is a 200 with an empty body, while an unknown set is a 400.
    if (!*picture) {
        return Reply::text("");
    }
    auto const& record = **picture;
    return Reply::text(protocol::details_reply(record.likes, record.keys));
}

Reply QueryScripts::popular(FormFields const& form)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    // The result has two levels: an error means the text was not a number, while success may still
    // hold none, meaning no limit.
    auto const count = parse_count(form.get(protocol::fields::count));
    if (!*set || !count) {
        return bad_request();
    }
    // The optional is handed on as it is, so "10" passes 10 and an absent field passes none.
    auto ids = m_store.popular(**set, *count);
    if (!ids) {
        return store_failure(ids.error());
    }
    return Reply::text(protocol::popular_reply(*ids));
}

// The token is not checked here but in refusal_before_body(), so this must be reached through
// run(). The slot is 0, 1 or 2, fixed by the table in find().
Reply QueryScripts::set_keyword(FormFields const& form, int slot)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    auto const id = parse_id(form.get(protocol::fields::id));
    auto const keyword = form.get(protocol::fields::keyword);
    // The order matters: keyword is tested for presence before it is dereferenced. A missing field
    // is refused, while a present but empty one passes the length check with 0 characters.
    if (!*set || !id || !keyword || !protocol::is_storable_keyword(*keyword) || !has_keyword_length(*keyword)) {
        return bad_request();
    }
    auto stored = m_store.set_keyword(**set, *id, slot, *keyword);
    if (!stored) {
        return store_failure(stored.error());
    }
    // When the store reports false, the client gets a 200 with an empty body instead of the
    // confirmation.
    return Reply::text(*stored ? std::string(protocol::keyword_stored_reply) : std::string());
}

}
