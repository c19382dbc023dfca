// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/ServerProcess.h"

#include <regex>

namespace lumora::testing {

namespace fs = std::filesystem;

// Runs the built lumora-server as a child process, either to fill a store with pictures or to
// serve one. Seeding blocks until the child ends, while serving returns as soon as the child has
// named its port on standard error. The serving child then lives inside the returned object.
fs::path ServerProcess::binary() { return fs::path(LUMORA_BINARY_DIR) / "lumora-server"; }

int ServerProcess::seed(fs::path const& root, fs::path const& db, int pictures, fs::path const& log, bool originals)
{
    ChildProcess::Options options;
    options.argv = { binary().string(), "seed",         "--root", root.string(), "--db",
                     db.string(),       "--collection", "Lumora", "--pictures",  std::to_string(pictures) };
    if (!originals) {
        options.argv.insert(options.argv.end(), { "--original-side", "0" });
    }
    options.output_file = log;
    std::string why;
    auto child = ChildProcess::start(options, why);
    if (!child)
        return -1;
    auto status = child->wait(std::chrono::minutes(2));
    // A wait that yields no status within two minutes counts as -1, and so does a status of 128 or
    // more: 3 stays 3, 137 becomes -1.
    return status && *status < 128 ? *status : -1;
}

std::optional<ServerProcess> ServerProcess::serve(Options const& options, std::string& why_not,
                                                  std::chrono::seconds limit)
{
    if (!fs::exists(binary())) {
        why_not = binary().string() + " is not built (build the lumora-server target first)";
        return std::nullopt;
    }
    ChildProcess::Options child_options;
    child_options.argv = { binary().string(),     "serve", "--listen",         "127.0.0.1:0", "--root",
                           options.root.string(), "--db",  options.db.string() };
    if (!options.token_file.empty()) {
        child_options.argv.push_back("--maintainer-token-file");
        child_options.argv.push_back(options.token_file.string());
    }
    child_options.argv.insert(child_options.argv.end(), options.extra_args.begin(), options.extra_args.end());
    child_options.unset_env = { "LUMORA_MAINTAINER_TOKEN" };
    child_options.output_file = options.access_log;
    child_options.stderr_to_pipe = true;
    auto child = ChildProcess::start(child_options, why_not);
    if (!child)
        return std::nullopt;

    // "lumora-server: listening on 127.0.0.1 port N" on standard error.
    std::regex const listening(R"(listening on 127\.0\.0\.1 port ([0-9]+))");
    // Keeps the lines read so far, so that a failed start can show what the server said.
    std::string said;
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        auto line = child->read_line(std::chrono::milliseconds(200));
        if (!line) {
            // No line came within 200 ms. A child that has already exited will name no port, so
            // the loop ends now instead of using up the limit.
            if (child->wait(std::chrono::milliseconds(0)))
                break;
            continue;
        }
        said += *line + "\n";
        std::smatch m;
        if (std::regex_search(*line, m, listening)) {
            // The server ignores SIGPIPE: once the port is known its standard error may go nowhere,
            // so an unread pipe can never fill up and stall it.
            child->close_pipes();
            return ServerProcess(std::move(*child), std::stoi(m[1]));
        }
    }
    why_not = "lumora-server named no port; it said: " + said;
    return std::nullopt;
}

}
