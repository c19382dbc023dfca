// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/ShareTargets.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumora::services {

namespace {

// Carries out the chosen share target and reports through `done`. perform() first checks
// applies(), which the private methods rely on, then branches. Copying finishes before perform()
// returns, while Email and Open folder ask the portal and go on in its callback, turning to a
// desktop program through run() only when the portal is missing. What is copied is the text, or
// the subject when the text is absent or empty, never both joined; the static empty string lets
// that choice be returned by reference.
std::string const& shared_text(ShareRequest const& request)
{
    static std::string const none;
    if (request.text && !request.text->empty())
        return *request.text;
    if (request.subject && !request.subject->empty())
        return *request.subject;
    return none;
}

// Descriptors for the portal, closed again once the call has been made (the bus keeps copies).
struct OpenFiles {
    std::vector<UnixFd> fds;
    ~OpenFiles()
    {
        for (auto fd : fds)
            ::close(fd.fd);
    }
    bool open(std::filesystem::path const& path)
    {
        // O_CLOEXEC keeps the descriptor from leaking into a program started while it is open.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        fds.push_back({ fd });
        return true;
    }
};

}

// Also sets which buttons the sheet enables, so a button and perform() agree on what can be
// shared. Email needs nothing from the request, as a blank mail can still be composed.
bool ShareTargets::applies(ShareTarget target, ShareRequest const& request)
{
    switch (target) {
    case ShareTarget::CopyText: return !shared_text(request).empty();
    case ShareTarget::Email: return true;
    case ShareTarget::OpenFolder: return !request.files.empty();
    }
    return false;
}

void ShareTargets::perform(ShareTarget target, ShareRequest const& request, Clipboard* clipboard, Done done)
{
    // Guards open_folder(), which takes the first file without checking that there is one.
    if (!applies(target, request)) {
        done(false, "nothing to share that way");
        return;
    }
    switch (target) {
    case ShareTarget::CopyText: copy_text(request, clipboard, done); break;
    case ShareTarget::Email: email(request, std::move(done)); break;
    case ShareTarget::OpenFolder: open_folder(request, std::move(done)); break;
    }
}

void ShareTargets::copy_text(ShareRequest const& request, Clipboard* clipboard, Done const& done)
{
    if (!clipboard) {
        log_line("share: Copy text: clipboard: not available");
        done(false, "there is no clipboard here");
        return;
    }
    bool ok = clipboard->set_text(shared_text(request));
    log_line(std::string("share: Copy text: clipboard: ") + (ok ? "ok" : "failed"));
    done(ok, ok ? "" : "the clipboard refused the text");
}

void ShareTargets::email(ShareRequest const& request, Done done)
{
    PortalCall call { "org.freedesktop.portal.Email", "ComposeEmail", { std::string() }, {} };
    if (request.subject)
        call.options.emplace_back("subject", *request.subject);
    if (request.text)
        call.options.emplace_back("body", *request.text);
    OpenFiles files;
    // One unreadable file fails the whole mail before the portal is asked, so no mail is composed
    // with an attachment missing; the destructor of `files` closes those already opened.
    for (auto const& file : request.files) {
        if (!files.open(file.path)) {
            log_warning("share: Email: cannot open " + file.path.string());
            done(false, "the file to attach cannot be read");
            return;
        }
    }
    if (!files.fds.empty())
        call.options.emplace_back("attachment_fds", files.fds);
    // The lambda holds its own copy of the request, since the answer may come after the caller's
    // reference has ended and email_program() still needs the files and texts.
    m_portal.request(std::move(call), [this, request, done = std::move(done)](PortalOutcome const& outcome) {
        // Only a missing portal leads to the program. After a cancel or a failure, starting
        // xdg-email would ask the user a second time.
        if (outcome.status == PortalStatus::Missing) {
            log_line("share: Email: portal: missing (" + outcome.detail + ")");
            email_program(request, done);
            return;
        }
        bool ok = outcome.status == PortalStatus::Done;
        log_line(std::string("share: Email: portal: ") + (ok ? "ok" : to_string(outcome.status)));
        done(ok, ok ? "" : outcome.detail);
    });
}

void ShareTargets::email_program(ShareRequest const& request, Done const& done)
{
    std::vector<std::string> argv { "xdg-email" };
    if (request.subject)
        argv.insert(argv.end(), { "--subject", *request.subject });
    if (request.text)
        argv.insert(argv.end(), { "--body", *request.text });
    // Each option and its value are separate arguments, so spaces in a subject or path need no
    // quoting. Paths are made absolute so they do not depend on the working directory of the
    // program that reads them.
    for (auto const& file : request.files)
        argv.insert(argv.end(), { "--attach", std::filesystem::absolute(file.path).string() });
    run("Email", std::move(argv), done);
}

void ShareTargets::open_folder(ShareRequest const& request, Done done)
{
    // Made absolute for the sake of parent_path() below: a bare "a.png" has an empty parent, while
    // "/home/u/a.png" gives "/home/u".
    std::filesystem::path file = std::filesystem::absolute(request.files.front().path);
    OpenFiles files;
    if (!files.open(file)) {
        log_warning("share: Open folder: cannot open " + file.string());
        done(false, "the file is not there");
        return;
    }
    PortalCall call { "org.freedesktop.portal.OpenURI", "OpenDirectory", { std::string(), files.fds.front() }, {} };
    m_portal.request(std::move(call), [this, file, done = std::move(done)](PortalOutcome const& outcome) {
        if (outcome.status == PortalStatus::Missing) {
            log_line("share: Open folder: portal: missing (" + outcome.detail + ")");
            // The folder is passed, not the file, because xdg-open on a file would open it in its
            // viewer.
            open_folder_program(file.parent_path(), done);
            return;
        }
        bool ok = outcome.status == PortalStatus::Done;
        log_line(std::string("share: Open folder: portal: ") + (ok ? "ok" : to_string(outcome.status)));
        done(ok, ok ? "" : outcome.detail);
    });
}

void ShareTargets::open_folder_program(std::filesystem::path const& folder, Done const& done)
{
    std::error_code ec;
    // Checked again because the folder may have gone while the portal was being asked. With `ec`
    // an error counts as "not a folder" instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        log_line("share: Open folder: xdg-open: not a folder: " + folder.string());
        done(false, "the folder is not there");
        return;
    }
    run("Open folder", { "xdg-open", folder.string() }, done);
}

void ShareTargets::run(char const* target, std::vector<std::string> argv, Done const& done)
{
    // Copied before argv is moved away, as the log prefix needs it, for example "share: Email:
    // xdg-email: ".
    std::string program = argv.front();
    std::string prefix = std::string("share: ") + target + ": " + program + ": ";
    auto started = m_launcher.run(std::move(argv), [prefix, done](ProcessResult const& result) {
        log_line(prefix + (result.ok() ? "ok" : "failed (" + result.describe() + ")"));
        done(result.ok(), result.ok() ? "" : result.describe());
    });
    // A program that did not start has no exit result to wait for, so the reason is reported here.
    if (!started) {
        std::string const why_not = describe(started.error());
        log_line(prefix + "failed (" + why_not + ")");
        done(false, why_not);
    }
}

}
