// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/ShareSheet.h"

#include "platform/engine/Object.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "platform/services/share/SheetShareService.h"
#include "platform/store/Files.h"

#include <algorithm>

namespace lumora::services {

// Shows one share request at a time and sees that it ends. open() fills the widgets and takes the
// focus; after that choose() hands the request to the service, or cancel() ends it as NotShared.
// m_request is both the pending request and the open flag. Those methods empty it before ending or
// passing on a request, so the destructor, which ends a leftover one as Unknown, cannot report it
// a second time.
ShareSheet::~ShareSheet()
{
    if (m_request) {
        if (auto* service = m_service.get())
            service->focus().give_back();
        SheetShareService::finish(*m_request, ShareResult::Unknown, "");
    }
}

void ShareSheet::open(ShareRequest request, SheetShareService& service)
{
    // A new request replaces an open one: the old one ends Unknown, the sheet keeps the focus.
    bool was_open = m_request.has_value();
    if (was_open) {
        // Moved out and cleared before the old callback runs, so it finds no request still held
        // here.
        ShareRequest old = std::move(*m_request);
        m_request.reset();
        SheetShareService::finish(old, ShareResult::Unknown, "");
    }
    m_service = &service;
    m_request = std::move(request);
    if (title)
        title->text = m_request->title.value_or("Share");
    if (text) {
        std::string body;
        if (m_request->subject && !m_request->subject->empty())
            body = *m_request->subject;
        if (m_request->text && !m_request->text->empty())
            body += (body.empty() ? "" : "\n") + *m_request->text;
        text->text = body;
    }
    show_preview();
    if (copy_button)
        copy_button->usable = ShareTargets::applies(ShareTarget::CopyText, *m_request);
    if (email_button)
        email_button->usable = ShareTargets::applies(ShareTarget::Email, *m_request);
    if (folder_button)
        folder_button->usable = ShareTargets::applies(ShareTarget::OpenFolder, *m_request);
    object().show();
    // Taken only when going from closed to open, to pair with the single give_back() in close().
    if (!was_open)
        service.focus().take();
}

void ShareSheet::show_preview()
{
    if (!preview)
        return;
    // Cleared first, so each early return below leaves the preview blank instead of showing the
    // previous request's picture.
    preview->texture.reset();
    if (m_request->files.empty())
        return;
    // The kind of the file is read from the file itself, whatever its name or MIME type says.
    auto bytes = store::read_file(m_request->files.front().path, gfx::max_picture_file_bytes);
    if (!bytes)
        return;
    auto const* data = reinterpret_cast<std::uint8_t const*>(bytes->data());
    auto image = gfx::decode_image({ data, bytes->size() });
    if (!image)
        return;
    gfx::Image picture = std::move(*image);
    int longest = std::max(picture.width, picture.height);
    // Only larger pictures are scaled: 2048x1024 gives k = 0.25 and so 512x256. For 4000x3 the
    // height comes to 0.384, which truncates to 0, and max() lifts it to 1.
    if (longest > preview_side) {
        double k = static_cast<double>(preview_side) / longest;
        picture = gfx::resize(picture, std::max(1, static_cast<int>(picture.width * k)),
                              std::max(1, static_cast<int>(picture.height * k)));
    }
    preview->texture = gfx::make_texture(std::move(picture), true, "share preview");
}

void ShareSheet::close()
{
    object().hide();
    if (preview)
        preview->texture.reset();
    if (auto* service = m_service.get())
        service->focus().give_back();
}

void ShareSheet::choose(ShareTarget target)
{
    if (!m_request)
        return;
    ShareRequest request = std::move(*m_request);
    m_request.reset();
    // Closed before performing, because copying text answers at once: the request's callback then
    // finds the focus given back and the sheet free for another share.
    close();
    if (auto* service = m_service.get())
        service->perform(target, std::move(request));
    else
        SheetShareService::finish(request, ShareResult::NotShared, to_string(target));
}

void ShareSheet::cancel()
{
    if (!m_request)
        return;
    ShareRequest request = std::move(*m_request);
    m_request.reset();
    close();
    SheetShareService::finish(request, ShareResult::NotShared, "");
}

}
