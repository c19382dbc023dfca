#include "server/http/QueryScripts.h"

#include "server/core/Keyword.h"

#include <charconv>
#include <limits>

namespace lumora::server {

namespace {

constexpr std::string_view k_like = "BegenArt.php";
constexpr std::string_view k_unlike = "BegenAzal.php";
constexpr std::string_view k_details = "ResimDetayliinceleme.php";
constexpr std::string_view k_popular = "PopuplerTumResimler.php";
constexpr std::string_view k_keyword_scripts[] = { "KeyA.php", "KeyB.php", "KeyC.php" };

int keyword_slot(std::string_view script)
{
    for (int slot = 0; slot < 3; ++slot) {
        if (script == k_keyword_scripts[slot]) {
            return slot;
        }
    }
    return -1;
}

// Decimal digits with an optional "-", nothing else, within int32.
std::optional<std::int32_t> parse_id(std::optional<std::string_view> text)
{
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    auto const* end = text->data() + text->size();
    auto const [stop, error] = std::from_chars(text->data(), end, value);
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
    if (digits.empty()) {
        return CountError::NotANumber;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return CountError::NotANumber;
        }
    }
    std::int64_t value = 0;
    auto const [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (negative || error != std::errc() || stop != digits.data() + digits.size() || value <= 0) {
        return std::optional<std::int64_t> {};
    }
    return std::optional<std::int64_t> { value };
}

// A keyword a maintainer sets holds 1 to 64 characters (counted as code points of valid UTF-8).
bool has_keyword_length(std::string_view keyword)
{
    std::size_t characters = 0;
    for (unsigned char c : keyword) {
        characters += (c & 0xC0) != 0x80;
    }
    return characters >= 1 && characters <= 64;
}

Reply store_failure(StoreError error) { return error == StoreError::Busy ? service_unavailable() : server_error(); }

}

bool QueryScripts::knows(std::string_view script)
{
    return script == k_like || script == k_unlike || script == k_details || script == k_popular
        || keyword_slot(script) >= 0;
}

std::optional<Reply> QueryScripts::refusal_before_body(std::string_view script, IncomingRequest const& request) const
{
    if (!knows(script)) {
        return not_found();
    }
    if (request.method != "POST") {
        return method_not_allowed("POST");
    }
    // A keyword change is refused before anything of it is read.
    if (keyword_slot(script) >= 0 && !m_token.accepts(request.authorization)) {
        return forbidden();
    }
    return std::nullopt;
}

Reply QueryScripts::run(std::string_view script, IncomingRequest const& request)
{
    if (auto refusal = refusal_before_body(script, request)) {
        return std::move(*refusal);
    }
    int const slot = keyword_slot(script);
    auto const form = FormFields::parse(request.body);
    if (!form) {
        return bad_request();
    }
    if (script == k_like) {
        return change_likes(*form, +1);
    }
    if (script == k_unlike) {
        return change_likes(*form, -1);
    }
    if (script == k_details) {
        return details(*form);
    }
    if (script == k_popular) {
        return popular(*form);
    }
    return set_keyword(*form, slot);
}

Result<std::optional<PictureSet>, StoreError> QueryScripts::table(FormFields const& form)
{
    auto const name = form.get("taploadi");
    if (!name) {
        return std::optional<PictureSet> {};
    }
    return m_store.find_set(*name);
}

Reply QueryScripts::change_likes(FormFields const& form, int delta)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    auto const id = parse_id(form.get("ID"));
    if (!*set || !id) {
        return bad_request();
    }
    auto likes = m_store.change_likes(**set, *id, delta);
    if (!likes) {
        return store_failure(likes.error());
    }
    if (!*likes) {
        return Reply::text("");
    }
    return Reply::text(std::to_string(**likes) + ";");
}

Reply QueryScripts::details(FormFields const& form)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    auto const id = parse_id(form.get("ID"));
    if (!*set || !id) {
        return bad_request();
    }
    auto picture = m_store.picture(**set, *id);
    if (!picture) {
        return store_failure(picture.error());
    }
    if (!*picture) {
        return Reply::text("");
    }
    auto const& record = **picture;
    return Reply::text(std::to_string(record.likes) + ";" + record.keys[0] + ";" + record.keys[1] + ";"
                       + record.keys[2]);
}

Reply QueryScripts::popular(FormFields const& form)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    auto const count = parse_count(form.get("toplamResim"));
    if (!*set || !count) {
        return bad_request();
    }
    auto ids = m_store.popular(**set, *count);
    if (!ids) {
        return store_failure(ids.error());
    }
    std::string text;
    for (auto id : *ids) {
        text += std::to_string(id);
        text += ';';
    }
    return Reply::text(std::move(text));
}

Reply QueryScripts::set_keyword(FormFields const& form, int slot)
{
    auto set = table(form);
    if (!set) {
        return store_failure(set.error());
    }
    auto const id = parse_id(form.get("ID"));
    auto const keyword = form.get("Keya");
    if (!*set || !id || !keyword || !is_storable_keyword(*keyword) || !has_keyword_length(*keyword)) {
        return bad_request();
    }
    auto stored = m_store.set_keyword(**set, *id, slot, *keyword);
    if (!stored) {
        return store_failure(stored.error());
    }
    return Reply::text(*stored ? "OK;" : "");
}

}
