// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/gallery/DesktopGallery.h"

#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"
#include "platform/services/gallery/NewFile.h"

#include <cctype>

namespace lumora::services {

namespace {

// Saves pictures into an album folder under the user's pictures folder, either by encoding a
// texture or by keeping a finished file's bytes. Both paths check the names and the ending first,
// then ask for the folder, and leave the writing to NewFile. A failure on either path goes through
// refuse(), which logs it, shows a notice and yields Denied; the last saved path then stays that
// of the previous success.
enum class Encoding { Png, Jpeg, None };

// Only the part from the last dot counts: "Cat.JPEG" gives Jpeg, while "cat.png.txt" and a name
// without a dot give None.
Encoding encoding_for(std::string_view file_name)
{
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos)
        return Encoding::None;
    std::string ending;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char c : file_name.substr(dot))
        ending += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".png")
        return Encoding::Png;
    if (ending == ".jpg" || ending == ".jpeg")
        return Encoding::Jpeg;
    return Encoding::None;
}

}

DesktopGallery::DesktopGallery(gfx::RenderTargets& targets, NoticeBoard& notices, FolderSource pictures_folder)
    : m_targets(targets)
    , m_notices(notices)
    , m_pictures_folder(std::move(pictures_folder))
{
}

PermissionAnswer DesktopGallery::refuse(std::string const& why)
{
    log_line("gallery: not saved: " + why);
    m_notices.show("Could not save the picture: " + why);
    return PermissionAnswer::Denied;
}

PermissionAnswer DesktopGallery::save_image(gfx::TextureRef const& texture, std::string_view album,
                                            std::string_view file_name)
{
    if (!texture)
        return refuse("there is no picture");
    // The album becomes one path component below the pictures folder, so a separator or ".." would
    // place the file elsewhere.
    if (!NewFile::is_plain_name(album))
        return refuse("the album name is not a plain folder name");
    if (!NewFile::is_plain_name(file_name))
        return refuse("the file name is not a plain file name");
    Encoding encoding = encoding_for(file_name);
    if (encoding == Encoding::None)
        return refuse("only .png, .jpg and .jpeg files can be saved");
    // Asked at each save rather than kept, and an empty path means that no folder is known.
    std::filesystem::path pictures = m_pictures_folder();
    if (pictures.empty())
        return refuse("there is no pictures folder (no home folder is set)");

    // Through a render target, so a texture whose pixels cannot be read directly works too.
    auto pixels = m_targets.read_back(*texture);
    if (!pixels)
        return refuse(gfx::describe(pixels.error(), *texture));
    // None has already been refused, so whatever is not Png here is Jpeg.
    auto bytes = encoding == Encoding::Png ? gfx::encode_png(*pixels) : gfx::encode_jpeg(*pixels, jpeg_quality);
    if (!bytes)
        return refuse(std::string("the picture cannot be encoded (") + gfx::to_string(bytes.error()) + ")");

    auto saved = NewFile::write(pictures / album, file_name, *bytes);
    if (!saved)
        return refuse(describe(saved.error()));
    // The path really used, which may differ from the name asked for: with "cat.png" taken it ends
    // in "cat-2.png".
    m_last_saved = *saved;
    log_line("gallery: saved " + saved->string());
    return PermissionAnswer::Granted;
}

}

namespace lumora::services {

PermissionAnswer DesktopGallery::save_file(std::span<std::uint8_t const> bytes, std::string_view album,
                                           std::string_view file_name)
{
    if (!NewFile::is_plain_name(album))
        return refuse("the album name is not a plain folder name");
    if (!NewFile::is_plain_name(file_name))
        return refuse("the file name is not a plain file name");
    Encoding encoding = encoding_for(file_name);
    // The name and the content must agree for both formats. For "cat.jpg" holding PNG bytes, the
    // first comparison is false != true, so the file is refused; bytes that look like neither
    // format fail the comparison for the ending's own format.
    if (encoding == Encoding::None || (encoding == Encoding::Png) != gfx::looks_like_png(bytes)
        || (encoding == Encoding::Jpeg) != gfx::looks_like_jpeg(bytes))
        return refuse("the file is not the kind of picture its name says");
    std::filesystem::path pictures = m_pictures_folder();
    if (pictures.empty())
        return refuse("there is no pictures folder (no home folder is set)");
    auto saved = NewFile::write(pictures / album, file_name, bytes);
    if (!saved)
        return refuse(describe(saved.error()));
    m_last_saved = *saved;
    log_line("gallery: saved " + saved->string());
    return PermissionAnswer::Granted;
}

}
