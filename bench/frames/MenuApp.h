// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The app on its "Menu" scene with a catalog of N pictures in memory, on a folder of its own, drawn
// by the headless (software) renderer. The catalog server is a stand-in on 127.0.0.1 that answers
// every request with an empty 204: the connectivity probe succeeds, the catalog and the pictures
// bring nothing, so every tile keeps the picture it shows while loading.
#include "usecases/AppPlatform.h"
#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "host/SdlRenderer.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "scenes/Scenes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace lumora::bench {

// Answers every request on a loopback port with "204 No Content" and closes the connection.
class EmptyServer {
public:
    EmptyServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_socket, 64) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::string why = std::strerror(errno);
            if (m_socket >= 0)
                ::close(m_socket);
            throw std::runtime_error("EmptyServer: cannot listen on 127.0.0.1: " + why);
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EmptyServer()
    {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    void serve()
    {
        while (!m_stop) {
            int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            char buffer[4096];
            (void)::recv(client, buffer, sizeof buffer, 0);
            static char const reply[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(client);
        }
    }
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

struct MenuApp {
    EmptyServer server;
    // A folder per app: a benchmark may keep several side by side.
    std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lumora-bench-menu-" + std::to_string(::getpid()) + "-" + std::to_string(next_number()));
    std::unique_ptr<AppPlatform> platform;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<host::SdlRenderer> renderer;
    GameManager* manager = nullptr;

    explicit MenuApp(int pictures, bool draw)
    {
        Settings settings;
        settings.server = server.address();
        settings.data_dir = (folder / "data").string();
        settings.cache_dir = (folder / "cache").string();
        settings.locale = "en-US";
        platform = std::make_unique<AppPlatform>(settings, LUMORA_ASSETS_DIR);
        engine = std::make_unique<engine::Engine>();
        platform->install(*engine);
        scenes::register_scenes(*engine);
        Log::instance().set_echo(false);
        if (draw) {
            auto made = host::SdlRenderer::create_headless(540, 960);
            if (made) {
                renderer = std::move(*made);
                engine->set_renderer(renderer.get());
            }
        }
        // As the app runs: a frame is drawn when what it shows changed, and only where it did.
        engine->set_redraw(engine::Redraw::WhenChanged);
        engine->start("Menu");
        step();
        engine::Object* hub = engine->scene()->find_any("GameManager");
        manager = hub->get<GameManager>();
        // The catalog request brings nothing; the catalog is then put in by hand.
        while (hub->get<VeritabaniManager>()->routine_running("SiteVeriGelsin")) {
            engine->wait_for_io(std::chrono::milliseconds(10));
            step();
        }
        for (int id = 1; id <= pictures; ++id)
            manager->Orjinaldata.emplace_back(id, "", "", id % 50, "Sea", "Night", "Blue");
        manager->sayim = pictures;
    }
    ~MenuApp()
    {
        if (engine)
            engine->set_renderer(nullptr);
        engine.reset();
        renderer.reset();
        platform.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void step() { engine->step(1.0 / 60); }

    static int next_number()
    {
        static int made = 0;
        return made++;
    }
};

}
