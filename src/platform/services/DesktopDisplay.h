#pragma once

#include <optional>

namespace lumora::services {

// The size of the user's screen (not the app's window), which the host learns from the window
// system. Pictures cut to the screen's shape use it; until the host says, there is none.
class DesktopDisplay {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    void set_size(int width, int height)
    {
        if (width > 0 && height > 0)
            m_size = Size { width, height };
    }
    std::optional<Size> size() const { return m_size; }

private:
    std::optional<Size> m_size;
};

}
