// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The whole program on a desktop stood in for: lumora-server over a small seeded collection, the
// app headless under a script that opens a picture, sets it as the home wallpaper (GNOME without
// a portal: the stand-in gsettings), saves it and shares it by email (the stand-in xdg-email).
// The session bus is one that does not exist, PATH holds the stand-ins alone, and the pictures
// folder comes from a test user-dirs.dirs, so nothing of the user's desktop is touched.
#include "platform/gfx/Codec.h"
#include "support/services/StandInPrograms.h"
#include "platform/store/Files.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using lumora::services::testing::StandInPrograms;
using lumora::testing::ServerProcess;
using lumora::testing::TempDir;

namespace {

fs::path const binaries = LUMORA_BINARY_DIR;

// A program started with its own environment and stopped at the end of the test at the latest.
struct Program {
    pid_t pid = -1;
    int stderr_fd = -1;

    Program(std::vector<std::string> argv, std::vector<std::string> env, fs::path const& output, bool pipe_stderr)
    {
        int fds[2] = { -1, -1 };
        if (pipe_stderr && ::pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(pipe_stderr ? fds[1] : out, STDERR_FILENO);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        if (pipe_stderr) {
            ::close(fds[1]);
            stderr_fd = fds[0];
        }
    }
    ~Program()
    {
        if (stderr_fd >= 0)
            ::close(stderr_fd);
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The exit status, or -1 when it did not end within the time (it is killed then).
    int wait(std::chrono::seconds limit)
    {
        auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::poll(nullptr, 0, 50);
        }
        return -1;
    }
};

std::vector<fs::path> files_in(fs::path const& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(folder, ec))
        found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

}

TEST(EndToEnd, OpenSetAsHomeWallpaperSaveAndShareOnAStandInDesktop)
{
    for (char const* program : { "lumora", "lumora-server" })
        ASSERT_TRUE(fs::exists(binaries / program))
            << (binaries / program) << " is not built (the server needs LUMORA_SERVER=ON)";
    TempDir dir;
    fs::path root = dir / "root", db = dir / "lumora.sqlite";
    ASSERT_EQ(ServerProcess::seed(root, db, 12, dir / "seed.log"), 0) << dir.read("seed.log");
    ServerProcess::Options serve;
    serve.root = root;
    serve.db = db;
    serve.access_log = dir / "server.log";
    std::string why;
    auto server = ServerProcess::serve(serve, why);
    ASSERT_TRUE(server) << why;
    std::string url = server->url();

    StandInPrograms programs(dir / "bin");
    programs.add("gsettings");
    programs.add("xdg-email");
    dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Resimler\"\n");
    std::string script = "wait 4\n"
                         "tap 12\n"
                         "wait 2\n"
                         "tap WallpaperButton\n"
                         "tap HomeScreenButton\n"
                         "wait-log wallpaper background: gnome: ok\n"
                         "wait 1.5\n"
                         "tap SaveButton\n"
                         "wait-log .jpg\n"
                         "tap ShareButton\n"
                         "wait 0.5\n"
                         "tap ShareEmailButton\n"
                         "wait-log Paylaşma durumu:\n"
                         // Then the crop view (the panel closes with it) and both screens; the
                         // chooser, which this desktop does not have without a portal, is shown
                         // unusable with the reason on it.
                         "wait 5.5\n"
                         "tap WallpaperButton\n"
                         "tap CropViewButton\n"
                         "wait-log wallpaper crop: gnome: ok\n"
                         "tap WallpaperButton\n"
                         "dump "
        + (dir / "panel.txt").string()
        + "\n"
          "tap BothScreensButton\n"
          "wait-log wallpaper background: gnome: ok\n";
    fs::path script_file = dir.write("walk.script", script);
    Program app({ (binaries / "lumora").string(), "--server", url, "--probe", url + "probe", "--headless", "--script",
                  script_file.string() },
                { "HOME=" + (dir / "home").string(), "PATH=" + programs.path(),
                  "XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                  "XDG_CACHE_HOME=" + (dir / "cache").string(), "XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland",
                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus").string(), "LANG=C.UTF-8",
                  "SDL_AUDIODRIVER=dummy" },
                dir / "app.log", false);
    ASSERT_EQ(app.wait(std::chrono::seconds(120)), 0) << dir.read("app.log");
    std::string log = dir.read("app.log");

    // The wallpapers: each picture's PNG in the app's data folder, handed to gsettings. The home
    // set, the crop view, then "both", which GNOME has from the background alone. The first
    // background went once the desktop had the second; the crop view's file is its own.
    fs::path wallpapers = dir / "data" / "lumora" / "wallpapers";
    fs::path wallpaper = wallpapers / "background.png", crop = wallpapers / "crop.png",
             both = wallpapers / "background-2.png";
    EXPECT_EQ(files_in(wallpapers), (std::vector<fs::path> { both, crop })) << log;
    std::string const panel = dir.read("panel.txt");
    EXPECT_NE(panel.find("ChooserButton shown=1 active=1"), std::string::npos) << panel;
    EXPECT_NE(panel.find("text=\"Crop and Set…: this desktop has no wallpaper chooser\""), std::string::npos) << panel;
    std::vector<std::string> told;
    for (auto const& file : { wallpaper, crop, both }) {
        std::string uri = "'file://" + file.string() + "'";
        told.push_back("[set][org.gnome.desktop.background][picture-uri][" + uri + "]");
        told.push_back("[set][org.gnome.desktop.background][picture-uri-dark][" + uri + "]");
    }
    EXPECT_EQ(programs.calls("gsettings"), told);
    EXPECT_NE(log.find("notice: Wallpaper set for the home and lock screens"), std::string::npos) << log;
    EXPECT_EQ(log.find("notice: Could not set the lock screen"), std::string::npos) << log;
    auto wallpaper_bytes = lumora::store::read_file(both);
    ASSERT_TRUE(wallpaper_bytes);
    auto picture = lumora::gfx::decode_image(
        { reinterpret_cast<std::uint8_t const*>(wallpaper_bytes->data()), wallpaper_bytes->size() });
    ASSERT_TRUE(picture);

    // Headless, the screen is the window at its pixels: the wallpaper is the server's picture at them.
    EXPECT_EQ(picture->width, 540);
    EXPECT_EQ(picture->height, 960);
    // The crop view: in the screen's shape, from the viewer's picture until the one at the screen's
    // pixels has come.
    auto crop_bytes = lumora::store::read_file(crop);
    ASSERT_TRUE(crop_bytes);
    auto cropped
        = lumora::gfx::decode_image({ reinterpret_cast<std::uint8_t const*>(crop_bytes->data()), crop_bytes->size() });
    ASSERT_TRUE(cropped);
    EXPECT_NEAR(static_cast<double>(cropped->width) / cropped->height, 540.0 / 960, 0.01);

    // The gallery: the wallpaper actions' PNG copies of the picture set, and the save's original.
    auto original = lumora::store::read_file(root / "WallpaperPhotos" / "LumoraPhotos" / "Originals" / "12.jpg");
    ASSERT_TRUE(original);
    auto saved = files_in(dir / "home" / "Resimler" / "Lumora");
    ASSERT_EQ(saved.size(), 3u) << log;
    int png = 0, jpeg = 0;
    for (auto const& file : saved) {
        png += file.extension() == ".png";
        jpeg += file.extension() == ".jpg";
        auto bytes = lumora::store::read_file(file);
        ASSERT_TRUE(bytes);
        auto image = lumora::gfx::decode_image({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
        ASSERT_TRUE(image) << file;
        if (file.extension() == ".jpg") {
            EXPECT_TRUE(*bytes == *original) << file << " is not the original";
            continue;
        }
        EXPECT_EQ(image->width, picture->width);
        EXPECT_EQ(image->height, picture->height);
    }
    EXPECT_EQ(png, 2);
    EXPECT_EQ(jpeg, 1);

    // The share: the mail program got the subject, the text and the picture.
    fs::path shared = dir / "cache" / "lumora" / "AnlikResim.png";
    EXPECT_TRUE(fs::exists(shared));
    auto mail = programs.calls("xdg-email");
    ASSERT_EQ(mail.size(), 1u) << log;
    EXPECT_TRUE(mail[0].starts_with("[--subject][Konu buraya gelecek][--body][Best Wallpaper Apps: https://"))
        << mail[0];
    EXPECT_TRUE(mail[0].ends_with("[--attach][" + shared.string() + "]")) << mail[0];
    for (char const* line :
         { "WRITE_EXTERNAL_STORAGE iznimiz var!", "İzin durumu: Granted", "wallpaper background: gnome: ok",
           "share: Email: xdg-email: ok", "Paylaşma durumu: Shared, secilen uygulama: Email" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
