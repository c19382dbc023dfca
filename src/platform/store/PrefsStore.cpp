// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/PrefsStore.h"

#include "platform/core/Log.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "platform/store/Files.h"

#include <charconv>
#include <cmath>

namespace lumora::store {

namespace {

// A few keys and their values.
constexpr std::uint64_t max_prefs_bytes = std::uint64_t { 4 } << 20;

// Shortest text that reads back as the same float, always marked as a non-integer.
std::string float_text(float value)
{
    char buffer[64];
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // The shortest form of 2.0f is "2", which load() would take for an int and get_float() would
    // then not find; it becomes "2.0". A text such as "1e+20" is already marked.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// Gives a value only when the whole text is one finite float: "1.5" passes, "1.5x" leaves
// characters over, and "1e999" is out of range.
std::optional<float> float_of(std::string_view text)
{
    float value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

PrefsStore::PrefsStore(std::filesystem::path file) : m_file(std::move(file)) { load(); }

void PrefsStore::load()
{
    auto content = read_file(m_file, max_prefs_bytes);
    // A missing file is the normal first start: the store stays empty, with nothing to log or move
    // aside.
    if (!content && content.error() == FileError::NotFound)
        return;

    std::string cause;
    std::optional<json::Document> document;
    if (!content) {
        cause = to_string(content.error());
    } else if (auto parsed = json::Document::parse(*content); !parsed) {
        cause = to_string(parsed.error());
    } else if (!parsed->root().is_object()) {
        cause = "not a JSON object";
    } else {
        // Moved out because parsed ends with this if chain, while the members are read after it.
        document.emplace(std::move(parsed.value()));
    }
    if (!document) {
        // Done while loading, before a setter can call save() and replace what is at this path.
        // The store then starts with no values.
        auto aside = set_file_aside(m_file);
        log_line("Prefs file " + m_file.string() + " unreadable (" + cause + "), kept as "
                 + (aside ? aside->string() : std::string("it was: moving it aside failed")));
        return;
    }

    json::Value const root = document->root();
    for (std::size_t i = 0; i < root.size(); ++i) {
        std::string key(root.member_name(i));
        json::Value const value = root.at(i);
        // The first usable value of a repeated key wins: {"a":1,"a":2} loads 1. Null is what
        // save() writes for a float that is not finite, so it is passed over without a log line.
        if (m_values.contains(key) || value.is_null())
            continue;
        if (value.is_integer()) {
            // An integer that does not fit 32 bits, such as 3000000000, is skipped rather than cut
            // down or turned into a float.
            if (auto const number = value.int32())
                m_values.emplace(std::move(key), Entry(static_cast<int>(*number)));
            else
                log_line("Prefs value out of range, skipped: " + key);
        } else if (value.is_number()) {
            // Parsed from the number's own text straight to float, the counterpart of
            // float_text(), so a saved float comes back unchanged.
            if (auto const number = float_of(value.text_form()))
                m_values.emplace(std::move(key), Entry(*number));
            else
                log_line("Prefs value out of range, skipped: " + key);
        } else if (auto const text = value.string()) {
            m_values.emplace(std::move(key), Entry(std::string(*text)));
        } else {
            log_line("Prefs value of an unknown kind, skipped: " + key);
        }
    }
}

// Writes the whole map, not just the changed key. The map is sorted, so equal contents give the
// same member order whatever order the keys were set in.
void PrefsStore::save()
{
    json::Writer writer;
    writer.begin_object();
    for (auto const& [key, entry] : m_values) {
        writer.key(key);
        // A float that is not finite fails the second test, holds no string either, and so ends in
        // the null branch.
        if (auto const* number = std::get_if<int>(&entry))
            writer.integer(*number);
        else if (auto const* real = std::get_if<float>(&entry); real && std::isfinite(*real))
            writer.number_text(float_text(*real));
        else if (auto const* text = std::get_if<std::string>(&entry))
            writer.string(*text);
        else
            writer.null();
    }
    writer.end_object();
    auto const written = write_file_atomic(m_file, writer.text());
    // Logs only the first of a run of failures, since every change saves: fail, fail, success,
    // fail gives two lines. This needs the old m_last_write_ok, so the flag is updated afterwards.
    if (!written && m_last_write_ok)
        log_line("Prefs file " + m_file.string() + " could not be written");
    m_last_write_ok = written.ok();
}

// Null both for a missing key and for one holding another type, which is how the getters reach
// their fallback: an int 3 read with get_float() gives the fallback, not 3.0. The pointer goes
// into m_values, so it must not be kept across a change to that key.
template<typename T>
T const* PrefsStore::find(std::string_view key) const
{
    auto const it = m_values.find(key);
    return it == m_values.end() ? nullptr : std::get_if<T>(&it->second);
}

int PrefsStore::get_int(std::string_view key, int fallback) const
{
    auto const* value = find<int>(key);
    return value ? *value : fallback;
}

float PrefsStore::get_float(std::string_view key, float fallback) const
{
    auto const* value = find<float>(key);
    return value ? *value : fallback;
}

std::string PrefsStore::get_text(std::string_view key, std::string fallback) const
{
    if (auto const* value = find<std::string>(key))
        return *value;
    return fallback;
}

// True whatever type the key holds, so a getter of another type can still give its fallback.
bool PrefsStore::has(std::string_view key) const { return m_values.find(key) != m_values.end(); }

// Replaces the type along with the value, and saves even when the new value equals the old one.
void PrefsStore::set(std::string_view key, Entry value)
{
    auto const it = m_values.find(key);
    if (it == m_values.end())
        m_values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    save();
}

void PrefsStore::set_int(std::string_view key, int value) { set(key, Entry(value)); }
void PrefsStore::set_float(std::string_view key, float value) { set(key, Entry(value)); }
void PrefsStore::set_text(std::string_view key, std::string_view value) { set(key, Entry(std::string(value))); }

void PrefsStore::remove(std::string_view key)
{
    auto const it = m_values.find(key);
    // Removing an absent key changes nothing, so no write is made.
    if (it == m_values.end())
        return;
    m_values.erase(it);
    save();
}

}
