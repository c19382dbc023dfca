// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SymbolAddress.h"

#include "platform/net/Address.h"
#include "protocol/PicturePaths.h"

namespace lumora {

// The keyword is handed over as typed; the encoding happens in the path builder, so encoding it
// before the call would encode it twice.
std::string category_symbol_address(std::string_view server, std::string_view identity, std::string_view keyword)
{
    return net::join_address(server, protocol::PicturePaths::symbol_address(identity, keyword));
}

// Takes no keyword, because the name is fixed.
std::string all_pictures_symbol_address(std::string_view server, std::string_view identity)
{
    return net::join_address(server, protocol::PicturePaths::all_photos_symbol_address(identity));
}

}
