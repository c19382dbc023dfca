// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lumora::services::testing {

// Stand-ins for desktop programs (gsettings, swaymsg, xdg-open, ...) in a folder of their own that
// a test puts first on PATH. Each records its arguments, one call per line, every argument in
// brackets ("[set][org.gnome.desktop.background][picture-uri]['file:///...']"), into
// "<name>.calls" beside it, and exits with the status it was made with; some also print a canned
// reply. They are small shell
// scripts: the code under test starts them with fork and exec like the real ones.
class StandInPrograms {
public:
    explicit StandInPrograms(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        std::filesystem::create_directories(m_folder);
    }

    std::filesystem::path const& folder() const { return m_folder; }

    // `failing_argument`: when one of the arguments is this text, the call exits with status 1
    // (a GNOME without the dark variant's key).
    void add(std::string const& name, int exit_status = 0, std::string const& output = {},
             std::string const& failing_argument = {})
    {
        std::filesystem::path script = m_folder / name;
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" << calls_file(name).string() << "'\n"
            << "echo >> '" << calls_file(name).string() << "'\n";
        if (!output.empty())
            out << "echo '" << output << "' >&2\n";
        if (!failing_argument.empty())
            out << "for a in \"$@\"; do [ \"$a\" = '" << failing_argument << "' ] && exit 1; done\n";
        out << "exit " << exit_status << "\n";
        out.close();
        ::chmod(script.c_str(), 0755);
    }

    // A stand-in that also prints a reply on standard output (a listing that the code under test
    // reads). `replies` gives other replies: the first whose text appears in one of the arguments
    // is printed instead (no single quotes in those texts).
    void add_printing(std::string const& name, std::string const& reply, int exit_status = 0,
                      std::vector<std::pair<std::string, std::string>> const& replies = {})
    {
        std::filesystem::path script = m_folder / name;
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" << calls_file(name).string() << "'\n"
            << "echo >> '" << calls_file(name).string() << "'\n"
            << "reply='" << reply_file(name, 0).string() << "'\n"
            << "for a in \"$@\"; do\n  case \"$a\" in\n";
        for (std::size_t i = 0; i < replies.size(); ++i)
            out << "  *'" << replies[i].first << "'*) reply='" << reply_file(name, i + 1).string() << "'; break ;;\n";
        out << "  esac\ndone\n"
            << "while IFS= read -r line || [ -n \"$line\" ]; do printf '%s\\n' \"$line\"; done < \"$reply\"\n"
            << "exit " << exit_status << "\n";
        out.close();
        ::chmod(script.c_str(), 0755);
        std::ofstream(reply_file(name, 0)) << reply;
        for (std::size_t i = 0; i < replies.size(); ++i)
            std::ofstream(reply_file(name, i + 1)) << replies[i].second;
    }

    // A systemctl that answers `show --property=LoadState` with `load_state` for each unit it is
    // asked about (two, the service and the timer), and exits with `exit_status` otherwise.
    void add_systemctl(int exit_status = 0, std::string const& load_state = "loaded")
    {
        add_printing("systemctl", "", exit_status, { { "LoadState", load_state + "\n" + load_state } });
    }

    // The recorded calls of one program, oldest first.
    std::vector<std::string> calls(std::string const& name) const
    {
        std::ifstream in(calls_file(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // PATH with this folder alone, so a real program of the same name can never be found instead
    // (the scripts need nothing else: /bin/sh by its path, printf and echo are built in).
    std::string path() const { return m_folder.string(); }

private:
    std::filesystem::path calls_file(std::string const& name) const { return m_folder / (name + ".calls"); }
    std::filesystem::path reply_file(std::string const& name, std::size_t index) const
    {
        return m_folder / (name + ".reply" + std::to_string(index));
    }

    std::filesystem::path m_folder;
};

}
