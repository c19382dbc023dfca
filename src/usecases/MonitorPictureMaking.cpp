// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/MonitorPictureMaking.h"

#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <new>

namespace lumora {

namespace {

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}

std::string describe(MonitorPictureMaking::Refusal const& refusal)
{
    switch (refusal.kind) {
    case MonitorPictureMaking::Refusal::Kind::Cut: return describe(refusal.cut);
    case MonitorPictureMaking::Refusal::Kind::NotEncoded:
        return "the picture for " + refusal.monitor + " cannot be encoded";
    case MonitorPictureMaking::Refusal::Kind::OutOfMemory: break;
    }
    return "out of memory for the pictures of the monitors";
}

void MonitorPictureMaking::make()
{
    // A picture as large as a monitor may be is a large allocation: running out of memory for one
    // is said in a notice, like any other reason it did not work.
    try {
        make_each();
    } catch (std::bad_alloc const&) {
        refused = Refusal { Refusal::Kind::OutOfMemory, {}, {} };
        pictures.clear();
    }
}

void MonitorPictureMaking::make_each()
{
    std::vector<MonitorPictures::Cut> cuts;
    std::vector<std::string> enlarged;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        services::Monitor const& monitor = monitors[i];
        gfx::TextureRef picture = i < sized.size() ? sized[i] : nullptr;
        if (picture && (picture->width() != monitor.width || picture->height() != monitor.height)) {
            // The original held fewer pixels than the monitor: the largest cut of its shape came.
            enlarged.push_back("the picture for " + monitor.name + " is shown larger than it is ("
                               + size_text(monitor.width, monitor.height) + " from "
                               + size_text(picture->width(), picture->height()) + ")");
            gfx::Image part
                = gfx::crop_to_aspect(picture->renderer_pixels(), static_cast<double>(monitor.width) / monitor.height);
            picture
                = gfx::make_texture(gfx::resize(part, monitor.width, monitor.height), true, "monitor " + monitor.name);
        }
        if (!picture) {
            if (!plan)
                continue;
            auto const& planned = plan->monitors();
            auto at = std::find_if(planned.begin(), planned.end(),
                                   [&](services::Monitor const& m) { return m.name == monitor.name; });
            if (at == planned.end())
                continue; // a monitor without a size
            auto cut = plan->cut(static_cast<std::size_t>(at - planned.begin()));
            if (!cut) {
                refused = Refusal { Refusal::Kind::Cut, cut.error(), {} };
                pictures.clear();
                return;
            }
            picture = gfx::make_texture(std::move(cut->picture), true, "monitor " + monitor.name);
            cut->picture = {};
            cuts.push_back(std::move(*cut));
        }
        // Speed first: large pictures that a desktop program reads back once.
        auto png = gfx::encode_png(picture->renderer_pixels(), gfx::PngEffort::Fast);
        if (!png) {
            refused = Refusal { Refusal::Kind::NotEncoded, {}, monitor.name };
            pictures.clear();
            return;
        }
        pictures.push_back({ monitor, picture, std::make_shared<std::vector<std::uint8_t> const>(std::move(*png)) });
    }
    if (pictures.empty() && !refused)
        refused = Refusal { Refusal::Kind::Cut, { MonitorPictures::CutError::Kind::NoMonitor, {}, {}, {}, {} }, {} };
    note = MonitorPictures::note(cuts);
    for (std::string const& part : enlarged)
        note += (note.empty() ? "" : "; ") + part;
}

}
