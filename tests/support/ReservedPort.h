// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// A port of 127.0.0.1 that nothing listens on and nothing else can take: a socket bound to it and
// never listening, so a connection there is refused at once. A port only found free and closed
// again, or the port of a server that stopped, could be given to the next program that asks for a
// free port (tests run side by side), and a connection meant to be refused would be answered.
namespace lumora::testing {

class ReservedPort {
public:
    // A free port, held from now on (0 when none could be had).
    ReservedPort();
    // That port, held from now on where it can be (0 when it cannot).
    explicit ReservedPort(int port);
    ~ReservedPort();
    ReservedPort(ReservedPort&&) noexcept;
    ReservedPort& operator=(ReservedPort&&) noexcept;
    ReservedPort(ReservedPort const&) = delete;
    ReservedPort& operator=(ReservedPort const&) = delete;

    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

}
