// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/Image.h"
#include "platform/services/wallpaper/Monitor.h"
#include "protocol/Layout.h"
#include "usecases/PictureFetch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// A picture for each monitor of the desktop, taken from the set that has the monitor's shape: the
// phone picture for a portrait monitor, the tablet picture for a landscape (or square) one, and the
// other set's picture of the same identifier when that one cannot be had. Each is cut around its
// centre to the monitor's aspect and sized to its resolution, never stretched; a monitor larger
// than the part of the picture it shows is named in the note, since that picture is enlarged.
//
// It fetches nothing: the caller asks next_fetch() which set to get (and how large it must be
// decoded), hands each outcome to add() or missing(), and asks again until there is nothing left
// to fetch. Then cut() makes the pictures. The app's action and the command line share it.
class MonitorPictures {
public:
    struct Fetch {
        protocol::Layout set = protocol::Layout::Phone;
        // The box the picture must cover for every monitor that waits for it.
        gfx::Fit fit;
    };

    // What one monitor got.
    struct Cut {
        services::Monitor monitor;
        protocol::Layout set = protocol::Layout::Phone;
        bool matching = true; // the set of the monitor's own shape
        int source_width = 0; // the part of the picture that was cut out, before sizing
        int source_height = 0;
        gfx::Image picture; // monitor.width x monitor.height
        // Against the monitor's own pixels: a picture at least that large is not enlarged on it,
        // whatever pixels the layout counts in.
        bool enlarged() const { return source_width < monitor.pixel_width() || source_height < monitor.pixel_height(); }
    };

    // Why a set's picture could not be had: the fetch's problem (with the server's status), or a
    // picture that came but is empty or whose pixels could not be read.
    struct Missing {
        enum class Kind { Fetch, Empty, Unreadable };
        Kind kind = Kind::Fetch;
        PictureProblem problem = PictureProblem::None; // Fetch
        long status = 0;                               // Fetch: the server's answer
        bool operator==(Missing const&) const = default;
    };

    // Why no pictures could be cut: a monitor larger than a wallpaper may be, no monitor with a
    // size, a monitor asked for that is not there, or a monitor that neither set has a picture
    // for (with why each could not be had, its own shape's set first). Worded by describe().
    struct CutError {
        enum class Kind { TooLarge, NoMonitor, NoSuchMonitor, NoPicture };
        Kind kind = Kind::NoPicture;
        services::Monitor monitor; // TooLarge, NoPicture
        protocol::Layout own_set = protocol::Layout::Phone;
        Missing own;
        Missing other;
    };

    // Monitors without a size are left out. A monitor larger than a picture may be (a desktop that
    // reports 100000x100000) is refused: nothing is fetched and cut() says which and why, so no
    // picture is ever made larger than the picture limits.
    explicit MonitorPictures(std::vector<services::Monitor> monitors);

    static protocol::Layout matching_set(services::Monitor const& monitor);
    static protocol::Layout other_set(protocol::Layout set);
    // "phone" or "tablet", as the notice and the log name the sets.
    static std::string set_name(protocol::Layout set);

    std::vector<services::Monitor> const& monitors() const { return m_monitors; }

    // The next set a monitor still waits for, or none when every monitor has its picture or
    // nothing is left to try.
    std::optional<Fetch> next_fetch() const;
    // The picture of a set, decoded no smaller than its fetch's box (or at its own size).
    void add(protocol::Layout set, gfx::Image picture);
    // A set whose picture could not be had, and why.
    void missing(protocol::Layout set, Missing why);

    // The pictures of every monitor, in the monitors' order; the error when a monitor has no
    // picture from either set.
    Result<std::vector<Cut>, CutError> cut() const;
    // The picture of one monitor (by its place in monitors()), for a caller that cuts one a frame.
    Result<Cut, CutError> cut(std::size_t monitor) const;

    // Plain words for the notice: which monitor shows a picture larger than it is, and which one
    // shows the other set's picture; "" when neither happened.
    static std::string note(std::vector<Cut> const& cuts);

private:
    struct Source {
        bool tried = false;
        std::optional<gfx::Image> picture;
        Missing why;
    };
    Source const& source(protocol::Layout set) const { return m_sources[set == protocol::Layout::Phone ? 0 : 1]; }
    Source& source(protocol::Layout set) { return m_sources[set == protocol::Layout::Phone ? 0 : 1]; }
    // The set a monitor takes its picture from now, or the one it waits for.
    std::optional<protocol::Layout> wanted_set(services::Monitor const& monitor) const;

    std::vector<services::Monitor> m_monitors;
    std::optional<CutError> m_refused; // why the monitors are refused
    Source m_sources[2];
};

// "no connection to the picture server", "the picture is empty", ...
std::string describe(MonitorPictures::Missing const& why);
// "neither the tablet picture (not on the server) nor the phone picture (...) could be had for A",
// "monitor X reports 100000x100000 pixels, more than a wallpaper may have (...)", ...
std::string describe(MonitorPictures::CutError const& error);

}
