#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumora::services::testing {

// Stand-ins for desktop programs (gsettings, swaymsg, xdg-open, ...) in a folder of their own that
// a test puts first on PATH. Each records its arguments, one call per line, every argument in
// brackets ("[set][org.gnome.desktop.background][picture-uri]['file:///...']"), into
// "<name>.calls" beside it, and exits with the status it was made with. They are small shell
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

    std::filesystem::path m_folder;
};

}
