// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The pictures of each monitor made from what the server sent: a picture with fewer pixels than its
// monitor is sized up and the note says so, and running out of memory for a monitor's picture is
// told as the reason, not a crash.
#include "usecases/MonitorPictureMaking.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_ADDRESS_SANITIZER 1
#endif
#endif

namespace lumora {
namespace {

MonitorPictureMaking making_for(int width, int height)
{
    MonitorPictureMaking making;
    making.monitors = { { "DP-1", 0, 0, width, height } };
    making.sized = { gfx::make_texture(gfx::Image::filled(8, 4, 200, 40, 10), true, "sent") };
    return making;
}

// The address space this process has now, in bytes (the first field of /proc/self/statm, in pages).
std::size_t address_space()
{
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0;
    in >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// What make() ends in when the process may take only `room` bytes more address space: in a child,
// so the limit ends with it. "picture" for a picture made, "out of memory" for that refusal, else
// the refusal's words.
std::string made_within(MonitorPictureMaking making, std::size_t room)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        rlimit limit { address_space() + room, address_space() + room };
        ::setrlimit(RLIMIT_AS, &limit);
        making.make();
        using Kind = MonitorPictureMaking::Refusal::Kind;
        std::string said = !making.refused && making.pictures.size() == 1 ? "picture"
            : !making.refused                                             ? "no picture and no refusal"
            : making.refused->kind == Kind::OutOfMemory                   ? "out of memory"
                                                                          : describe(*making.refused);
        [[maybe_unused]] auto written = ::write(out[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the child ended by signal " + std::to_string(WTERMSIG(status));
    return said;
}

TEST(MonitorPictureMaking, ASmallerPictureIsSizedUpAndTheNoteSaysSo)
{
    auto making = making_for(160, 80);
    making.make();
    EXPECT_FALSE(making.refused);
    ASSERT_EQ(making.pictures.size(), 1u);
    EXPECT_EQ(making.pictures[0].picture->width(), 160);
    EXPECT_EQ(making.note, "the picture for DP-1 is shown larger than it is (160x80 from 8x4)");
}

TEST(MonitorPictureMaking, RunningOutOfMemoryIsTheReasonNotACrash)
{
#if defined(LUMORA_ADDRESS_SANITIZER)
    GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer (its shadow memory is larger)";
#else
    std::size_t const room = std::size_t { 256 } << 20;
    // A 16384x8192 monitor's picture takes 512 MiB: more than the room; a small one fits.
    EXPECT_EQ(made_within(making_for(160, 80), room), "picture");
    EXPECT_EQ(made_within(making_for(16384, 8192), room), "out of memory");
#endif
}

}
}
