// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/HostError.h"

namespace lumora::host {

// Gives the enumerator's spelling as a string literal, which the caller must not free, or "?" for
// a value that matches no case.
char const* host_error_name(HostError error)
{
    switch (error) {
    case HostError::NoVideo: return "NoVideo";
    case HostError::NoWindow: return "NoWindow";
    case HostError::NoRenderer: return "NoRenderer";
    case HostError::NoFont: return "NoFont";
    case HostError::WriteFailed: return "WriteFailed";
    }
    return "?";
}

}
