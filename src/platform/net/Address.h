#pragma once

#include <string>
#include <string_view>

namespace lumora::net {

// Joins a server address and a path with exactly one "/" between them. The address may end with
// or without "/" and may carry a path prefix ("http://host:8787/lumora"); the path may start with
// or without "/". An empty path gives the address with one "/" at the end.
std::string join_address(std::string_view base, std::string_view path);

// Percent-encoding of UTF-8 text: ASCII letters, digits and "-._~" stay, every other byte becomes
// %XX with upper-case hex digits (a space is %20).
std::string percent_encode_path_segment(std::string_view text);

// A name or value of an application/x-www-form-urlencoded body: the same rule, so a space is sent
// as %20 (never "+"), which every form decoder reads as a space.
std::string form_encode(std::string_view text);

}
