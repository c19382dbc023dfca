// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/RotationState.h"

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/json/Document.h"
#include "platform/json/Writer.h"
#include "platform/store/Files.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace lumora {

namespace {

// A few positions per kept list of pictures.
constexpr std::uint64_t max_state_bytes = std::uint64_t { 1 } << 20;

// A list of picture identifiers, each a positive int32; none when anything else is in it.
std::optional<std::vector<std::int32_t>> identifiers(std::optional<json::Value> const& list)
{
    // A missing member and one that is not an array both give none, so the caller counts them as
    // damage. An empty array passes and gives an empty list.
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto id = list->at(i).int32();
        // One bad entry rejects the whole list: [4,0,7] gives none, not [4,7].
        if (!id || *id <= 0)
            return std::nullopt;
        ids.push_back(*id);
    }
    return ids;
}

// All three members must be there and well formed, or the place is dropped whole. `last` may be 0,
// while an identifier inside the two lists may not.
std::optional<RotationPlace> read_place(json::Value const& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto last = value.member("last");
    auto order = identifiers(value.member("order"));
    auto shown = identifiers(value.member("shown"));
    auto last_id = last ? last->int32() : std::nullopt;
    if (!last_id || *last_id < 0 || !order || !shown)
        return std::nullopt;
    // The values go in as order, last, shown, which is not the order write() puts them in the
    // file.
    return RotationPlace { std::move(*order), *last_id, std::move(*shown) };
}

void write_ids(json::Writer& writer, std::vector<std::int32_t> const& ids)
{
    writer.begin_array();
    for (std::int32_t id : ids)
        writer.integer(id);
    writer.end_array();
}

}

// Neither read() nor write() takes this lock, so the caller must keep the returned Lock alive
// across both. The kernel lets go of it when the descriptor closes, even if the process dies, so a
// leftover lock file blocks nobody.
Result<RotationState::Lock, PathError> RotationState::lock(std::filesystem::path const& file)
{
    std::filesystem::path lock_file = file;
    // += extends the file name itself; /= would look for ".lock" inside a folder named after the
    // state file.
    lock_file += ".lock";
    std::error_code error;
    // On a first run the folder may not exist yet. A failure here is not checked, because the open
    // below then fails and reports it.
    std::filesystem::create_directories(lock_file.parent_path(), error);
    // O_CLOEXEC keeps a started program from inheriting the descriptor and holding the lock after
    // this process is done. O_NOFOLLOW refuses a symbolic link at that name.
    UniqueFd fd(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid())
        return PathError::from_errno(PathError::Kind::Open, lock_file);
    // The call blocks while another process holds the lock. A signal can end the wait early with
    // EINTR, so only other errors give up.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return PathError::from_errno(PathError::Kind::Lock, lock_file);
    }
    return Lock(std::move(fd));
}

RotationState RotationState::read(std::filesystem::path const& file)
{
    RotationState state;
    auto text = store::read_file(file, max_state_bytes);
    if (!text) {
        // A missing file is the ordinary first run and is not logged.
        if (text.error() != store::FileError::NotFound)
            log_line("Wallpaper rotation: " + file.string() + " could not be read (" + store::to_string(text.error())
                     + "); every rotation starts from the beginning");
        return state;
    }
    auto document = json::Document::parse(*text);
    if (!document || !document->root().is_object()) {
        log_line("Wallpaper rotation: " + file.string() + " is damaged; every rotation starts from the beginning");
        return state;
    }
    json::Value root = document->root();
    for (std::size_t i = 0; i < root.size(); ++i) {
        std::string source(root.member_name(i));
        // A damaged place costs only itself; the others are kept. Since write() puts out only what
        // is in m_places, the next write of this state drops the damaged entry from the file.
        if (auto place = read_place(root.at(i)))
            state.m_places[source] = std::move(*place);
        else
            log_line("Wallpaper rotation: the place of \"" + source + "\" is damaged; it starts from the beginning");
    }
    return state;
}

Result<Ok, PathError> RotationState::write(std::filesystem::path const& file) const
{
    json::Writer writer;
    writer.begin_object();
    // The map is sorted by key, so equal states give the same text.
    for (auto const& [source, place] : m_places) {
        writer.key(source).begin_object();
        writer.key("last").integer(place.last);
        writer.key("order");
        write_ids(writer, place.order);
        writer.key("shown");
        write_ids(writer, place.shown);
        writer.end_object();
    }
    writer.end_object();
    if (auto written = write_file_atomically(file, writer.text()); !written)
        return PathError { PathError::Kind::Write, file, written.error() };
    return Ok {};
}

}
