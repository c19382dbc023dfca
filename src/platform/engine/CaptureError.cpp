// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/CaptureError.h"

namespace lumora::engine {

// Builds one line of text from the kind, adding file and cause only where that kind uses them.
std::string describe(CaptureError const& error)
{
    switch (error.kind) {
    case CaptureError::Kind::NoRenderer: return "no renderer yet";
    case CaptureError::Kind::NothingDrawn: return "nothing has been drawn yet";
    case CaptureError::Kind::NoOutput: return "the renderer has no output";
    case CaptureError::Kind::NotReadBack: return "cannot read the frame back: " + error.cause;
    case CaptureError::Kind::NotEncoded: return "cannot encode " + error.file.string() + ": " + error.cause;
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumerators.
    case CaptureError::Kind::NotWritten: break;
    }
    return "cannot write " + error.file.string() + ": " + error.cause;
}

}
