#pragma once

namespace lumora::net {

// Time limits of every request. The transfer time-out bounds a whole request, connection included,
// so that no request waits forever; a value that is not positive means the default.
struct WebSettings {
    double connect_timeout_seconds = 10;
    double transfer_timeout_seconds = 30;
};

}
