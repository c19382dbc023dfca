// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace lumora::services {

// What the host learns from the window system about the user's screen (not the app's window):
// the pixel size of the display the window is on, where the window is in the desktop's layout,
// and how many output pixels the window has per layout unit (2 on a screen scaled by 2). Pictures
// made for the screen use it; until the host says, there is no size and no place, and the density is 1.
class DesktopDisplay {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Point {
        int x = 0;
        int y = 0;
    };

    void set_size(int width, int height)
    {
        if (width > 0 && height > 0)
            m_size = Size { width, height };
    }
    std::optional<Size> size() const { return m_size; }

    // The centre of the window, in the units the desktop lays its monitors out in (pixels on X11,
    // logical pixels on Wayland, where a window's place is not known and its display's centre stands in).
    void set_window_point(int x, int y) { m_window_point = Point { x, y }; }
    std::optional<Point> window_point() const { return m_window_point; }

    void set_density(float density)
    {
        if (density >= 1 && density <= 8)
            m_density = density;
    }
    float density() const { return m_density; }

private:
    std::optional<Size> m_size;
    std::optional<Point> m_window_point;
    float m_density = 1;
};

}
