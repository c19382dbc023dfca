// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/core/SystemError.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/Image.h"
#include "server/store/PictureSet.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace lumora::server {

struct SeedOptions {
    std::filesystem::path root;
    std::filesystem::path db;
    std::string collection = "Lumora";
    int pictures = 60;
    std::string other_apps_url = "https://apps.lumora.example/";
    int threads = 0; // 0: one per processor, at most 6
    // The side of the square each picture is drawn at and kept at as its original; 0 keeps no
    // originals and draws at the sets' own size (a quick collection for tests).
    int original_side = 3840;
};

struct SeedSummary {
    std::size_t files_made = 0;    // pictures and symbols drawn in this run
    std::size_t records_added = 0; // store rows added in this run
};

enum class SeedError { BadCollection, BadAddress, Store, Files };

// Makes a sample collection: `pictures` pictures per set (identifiers 1 to N) drawn by code,
// one picture per identifier cut to each set's shape, their thumbnails, a symbol per keyword and "All Photos", the
// store rows and OtherGames.txt. Running it again changes nothing: files that exist are kept (they are only ever
// written whole), rows that exist keep their likes and keywords, so a sample collection in use survives a second seed.
// `report` receives one line per problem.
Result<SeedSummary, SeedError> seed_collection(SeedOptions const& options,
                                               std::function<void(std::string const&)> const& report);

// The command: progress bar and summary on standard error; the exit status.
int run_seed(SeedOptions const& options);

// Full-size picture dimensions per set, and a thumbnail's: a third, rounded.
struct PictureSize2D {
    int width = 0;
    int height = 0;
};
PictureSize2D full_size(SetKind kind);
PictureSize2D thumbnail_size(SetKind kind);

// A set's full-size picture and thumbnail cut from one source of any shape: the middle of the
// source cut to the set's shape, then scaled to the set's sizes. Both sets of an identifier are
// made this way from the same source, so they show the same picture.
struct SetPictures {
    gfx::Image full;
    gfx::Image thumbnail;
};
SetPictures cut_for_set(gfx::Image const& source, SetKind kind);

// The size a sample picture is drawn at, and kept at as its original: a square of `original_side`
// (3840 holds a 3840x2160 cut and a 2160x3840 one, so a 4K monitor in either shape gets its own
// pixels), but never smaller than the sets need (the size drawn when no original is kept). Each
// set's shape is cut from its middle and scaled down to the set's size.
PictureSize2D sample_source_size(int original_side = 3840);

// An https address with a host and no white space or control characters.
bool is_other_apps_address(std::string_view address);

// JPEG of a picture at the quality the collection uses for that kind of file.
enum class JpegUse { Full, Thumbnail, Symbol, Original };
int jpeg_quality(JpegUse use);
// Why a JPEG file was not written: the encoder's error, or the failed system call.
struct JpegWriteError {
    bool encoded = false; // the picture was encoded: the write failed
    gfx::CodecError codec = gfx::CodecError::EncodeFailed;
    SystemError system;
};
// "JPEG encoding failed", "rename: Permission denied"
std::string describe(JpegWriteError const& error);
// Writes the picture as such a JPEG file, atomically.
Result<Ok, JpegWriteError> write_jpeg(std::filesystem::path const& file, gfx::Image const& image, JpegUse use);

}
