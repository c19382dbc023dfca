// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::host {

// What can go wrong while the desktop host sets itself up or writes a picture.
enum class HostError {
    NoVideo,     // SDL could not start its video part (no display)
    NoWindow,    // the window could not be created
    NoRenderer,  // neither a window renderer nor a software one could be made
    NoFont,      // no DejaVu font was found or it could not be opened
    WriteFailed, // a picture file could not be written
};

char const* host_error_name(HostError);

}
