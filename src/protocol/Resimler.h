// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace lumora {

// One picture of the catalog: identifier, the two addresses as the catalog stores them (downloads
// build their own from the identifier), the like count and three keywords.
struct Resimler {
    std::int32_t ID = 0;
    std::string KucukUrl;
    std::string OrjinalUrl;
    std::int32_t BegeniSayisi = 0;
    std::string KeyA;
    std::string KeyB;
    std::string KeyC;

    Resimler() = default;
    Resimler(std::int32_t Id, std::string kucukBoyURL, std::string orjinalURL, std::int32_t begeniSayisi,
             std::string Keya, std::string Keyb, std::string Keyc)
        : ID(Id)
        , KucukUrl(std::move(kucukBoyURL))
        , OrjinalUrl(std::move(orjinalURL))
        , BegeniSayisi(begeniSayisi)
        , KeyA(std::move(Keya))
        , KeyB(std::move(Keyb))
        , KeyC(std::move(Keyc))
    {
    }
    bool operator==(Resimler const&) const = default;
};

}
