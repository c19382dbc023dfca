// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::protocol {

// The query scripts under "/Sorgular/": form POSTs whose fields are text (integers in decimal)
// and whose replies are plain text with ";" between values. A list reply ends with ";".
namespace scripts {

inline constexpr std::string_view folder = "Sorgular";

// "ID", "taploadi": the like count after one more like (or one fewer), "N;", or "" when the
// picture is not in the set.
inline constexpr std::string_view like = "BegenArt.php";
inline constexpr std::string_view unlike = "BegenAzal.php";
// "ID", "taploadi": "likes;KeyA;KeyB;KeyC", or "" when the picture is not in the set.
inline constexpr std::string_view details = "ResimDetayliinceleme.php";
// "toplamResim", "taploadi": the identifiers by like count, each followed by ";".
inline constexpr std::string_view popular = "PopuplerTumResimler.php";
// "ID", "Keya", "taploadi", with the maintainer token: "OK;" once stored, "" when the picture is
// not in the set. One script per keyword slot.
inline constexpr std::array<std::string_view, 3> keyword = { "KeyA.php", "KeyB.php", "KeyC.php" };

// The slot (0 to 2) that a keyword script changes, or none for any other script.
std::optional<int> keyword_slot(std::string_view script);

// The script's path below the server address: "Sorgular/<script>".
std::string path(std::string_view script);

}

// The form fields of the scripts.
namespace fields {
inline constexpr std::string_view table = "taploadi";
inline constexpr std::string_view id = "ID";
inline constexpr std::string_view count = "toplamResim";
inline constexpr std::string_view keyword = "Keya";
}

// Splits the whole reply on ";": "5;" gives {"5", ""}, "" gives {""}, "128;Sea;Night;Blue" four
// pieces. A list reply ends with ";", so its readers stop one piece before the end.
std::vector<std::string> split_reply(std::string_view reply);

// The replies as the server writes them.
std::string like_reply(std::int64_t likes);
std::string details_reply(std::int64_t likes, std::span<std::string const, 3> keys);
std::string popular_reply(std::span<std::int32_t const> ids);
inline constexpr std::string_view keyword_stored_reply = "OK;";

}
