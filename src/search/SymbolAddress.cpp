#include "search/SymbolAddress.h"

#include "platform/net/Address.h"

namespace lumora {

namespace {

std::string symbols_folder(std::string_view identity) { return "wallpaperPhotos/" + std::string(identity) + "Photos/Symbols/"; }

}

std::string category_symbol_address(std::string_view server, std::string_view identity, std::string_view keyword)
{
    return net::join_address(server, symbols_folder(identity) + net::percent_encode_path_segment(keyword) + ".jpg");
}

std::string all_pictures_symbol_address(std::string_view server, std::string_view identity)
{
    return net::join_address(server, symbols_folder(identity) + "All%20Photos.jpg");
}

}
