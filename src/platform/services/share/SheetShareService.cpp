// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/SheetShareService.h"

#include "platform/core/Log.h"

namespace lumora::services {

// Links the sheet, the targets and the request's callback. share() opens the attached sheet, or
// ends the request at once when there is none; the sheet later calls perform() with the user's
// choice, and the outcome leaves through finish().
void SheetShareService::share(ShareRequest request)
{
    ShareSheet* sheet = m_sheet.get();
    if (!sheet) {
        log_line("share: no share sheet in this scene");
        m_notices.show("Could not share: there is no share sheet here");
        finish(request, ShareResult::NotShared, "");
        return;
    }
    sheet->open(std::move(request), *this);
}

void SheetShareService::perform(ShareTarget target, ShareRequest request)
{
    char const* name = to_string(target);
    auto shared = std::make_shared<ShareRequest>(std::move(request));
    m_targets.perform(target, *shared, m_clipboard ? m_clipboard() : nullptr,
                      [this, shared, name, alive = life_token()](bool ok, std::string const& reason) {
                          // The answer may come after this service is gone, so the notice needs
                          // the life token; finish() is static and still tells the callback.
                          if (!ok && !alive.expired())
                              m_notices.show(std::string("Could not share (") + name + "): " + reason);
                          finish(*shared, ok ? ShareResult::Shared : ShareResult::NotShared, name);
                      });
}

void SheetShareService::finish(ShareRequest const& request, ShareResult result, std::string const& target)
{
    if (request.callback)
        request.callback(result, target);
}

}
