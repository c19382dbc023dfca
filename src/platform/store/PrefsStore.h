// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace lumora::store {

// The app's key-value store: integers, floats and texts under text keys, kept in one JSON file
// ({"key":value}, ints as integers, floats always with a fraction or exponent, texts as strings).
// Every change writes the whole file at once with an atomic replace, so the file on disk is
// always a complete store. A key read as another type than it holds gives the fallback.
// A file that cannot be read or parsed is moved aside ("<name>.unreadable") with one log line and
// the store starts empty, so its content is never silently overwritten.
class PrefsStore {
public:
    explicit PrefsStore(std::filesystem::path file);

    int get_int(std::string_view key, int fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0) const;
    std::string get_text(std::string_view key, std::string fallback = {}) const;
    bool has(std::string_view key) const;

    void set_int(std::string_view key, int value);
    // Not-a-number and infinities have no JSON form: they are written as null, which the next
    // load skips, so such a key reads as the fallback after a restart.
    void set_float(std::string_view key, float value);
    void set_text(std::string_view key, std::string_view value);
    void remove(std::string_view key);

    std::filesystem::path const& file() const { return m_file; }
    // False when the last write did not reach the disk (it was logged).
    bool last_write_ok() const { return m_last_write_ok; }

private:
    using Entry = std::variant<int, float, std::string>;

    void load();
    void save();
    void set(std::string_view key, Entry value);
    template<typename T>
    T const* find(std::string_view key) const;

    std::filesystem::path m_file;
    std::map<std::string, Entry, std::less<>> m_values;
    bool m_last_write_ok = true;
};

}
