#include "platform/services/NoticeOverlay.h"

#include "platform/engine/Object.h"

namespace lumora::services {

void NoticeOverlay::present(std::string const& message)
{
    if (text)
        text->text = message;
    object().show();
    cancel_call("CloseNotice");
    call_later("CloseNotice", shown_seconds, [this] { close(); });
}

void NoticeOverlay::close()
{
    cancel_call("CloseNotice");
    object().hide();
}

}
