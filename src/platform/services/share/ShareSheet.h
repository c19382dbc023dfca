// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/TextLabel.h"
#include "platform/services/share/ShareRequest.h"
#include "platform/services/share/ShareTarget.h"

#include <optional>

namespace lumora::services {

class SheetShareService;

// The in-app share sheet: the request's title (else "Share"), its subject and text, a preview of
// the attached picture, and the targets. It is modal: its scrim swallows taps, and while it is
// open it holds the app's focus, as a phone's sheet does. Choosing a target or Cancel closes it;
// a sheet that goes away with its request still open (its scene unloaded) reports Unknown.
class ShareSheet final : public engine::Component {
public:
    std::string_view class_name() const override { return "ShareSheet"; }

    static constexpr int preview_side = 512;

    engine::Handle<engine::TextLabel> title;
    engine::Handle<engine::TextLabel> text;
    engine::Handle<engine::ImageView> preview;
    engine::Handle<engine::Button> copy_button;
    engine::Handle<engine::Button> email_button;
    engine::Handle<engine::Button> folder_button;

    ~ShareSheet() override;

    void open(ShareRequest request, SheetShareService& service);
    bool is_open() const { return m_request.has_value(); }
    ShareRequest const* request() const { return m_request ? &*m_request : nullptr; }

    void choose(ShareTarget target);
    void cancel();

private:
    void close();
    void show_preview();

    std::optional<ShareRequest> m_request;
    engine::Handle<SheetShareService> m_service;
};

}
