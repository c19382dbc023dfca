// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// `systemd --user` runs only where /run/systemd/system says systemd booted the machine. Started by
// `unshare -m --propagation private sh -c SCRIPT`, the script first gives it a /run of its own (a
// tmpfs, so nothing of the machine's /run is touched, which need not have /run/systemd at all)
// with that folder, and a user.conf.d whose settings the manager reads.
namespace lumora::testing {

inline constexpr char const* private_run_for_user_manager
    = "mount -t tmpfs -o mode=755 tmpfs /run && mkdir -p /run/systemd/system /run/systemd/user.conf.d";

}
