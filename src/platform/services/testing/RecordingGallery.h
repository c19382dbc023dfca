#pragma once

#include "platform/services/GalleryService.h"

#include <string>
#include <vector>

namespace lumora::services::testing {

// A gallery for tests: it keeps every save, in order, writes nothing and gives the set answer.
class RecordingGallery final : public GalleryService {
public:
    struct Save {
        gfx::TextureRef texture;
        std::string album;
        std::string file_name;
    };

    PermissionAnswer save_image(gfx::TextureRef const& texture, std::string_view album,
                                std::string_view file_name) override
    {
        saves.push_back({ texture, std::string(album), std::string(file_name) });
        if (on_save)
            on_save();
        return answer;
    }

    PermissionAnswer answer = PermissionAnswer::Granted;
    std::vector<Save> saves;
    // Runs at each save, so a test can note the order of saves and other calls.
    std::function<void()> on_save;
};

}
