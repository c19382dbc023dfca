// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/ScriptDriver.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TreeDump.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

namespace lumora::engine {

namespace {

// Turns a text script into commands and plays them against the engine, with one update() after
// each frame. parse() returns an error at the first bad line, so a partly wrong script yields no
// command list. update() runs commands in a row until run() returns false, which means either that
// the command needs another frame or that fail() ended the script. m_begun tells a command's first
// call from its later ones, and m_next moves on only when a command completes. m_input_pending
// holds back tap, drag and dump until input posted earlier has had its frame.
std::optional<double> parse_number(std::string_view text)
{
    double value = 0;
    // The whole text has to be consumed: "2.5" gives 2.5, while "2.5s" stops at the s and is
    // refused. The fixed format also refuses exponents, so "1e3" is no number, and leading spaces
    // are not skipped.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan", which are no number of seconds (a wait would never end).
    if (ec != std::errc {} || ptr != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The returned views point into the given text and must not outlive it. Runs of spaces count as
// one separator; a tab is part of a word.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

}

std::string ScriptDriver::describe(ParseError const& error)
{
    using Kind = ParseError::Kind;
    std::string const what = [&]() -> std::string {
        switch (error.kind) {
        case Kind::BadSeconds: return "wait takes a number of seconds";
        case Kind::NeedsText: return error.verb + " takes a text";
        case Kind::NeedsOneName: return "tap takes one object name";
        case Kind::NeedsNameAndNumbers: return "drag takes an object name and two numbers";
        case Kind::UnknownKey:
            return "key takes back, space, enter, backspace, left, right, up, down, pageup, pagedown, home, end, "
                   "tab, shift+tab, find or quit";
        case Kind::NeedsFile: return error.verb + " takes a file name";
        case Kind::TakesNothing: return error.verb + " takes nothing";
        case Kind::UnknownCommand: break;
        }
        return "unknown command '" + error.verb + "'";
    }();
    return "line " + std::to_string(error.line) + ": " + what + ": " + error.text;
}

Result<std::vector<ScriptDriver::Command>, ScriptDriver::ParseError> ScriptDriver::parse(std::string_view script)
{
    std::vector<Command> commands;
    int line_number = 0;
    while (!script.empty()) {
        auto end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view {} : script.substr(end + 1);
        // Counted before blank lines and comments are skipped, so error messages carry the line's
        // place in the script itself.
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t first = line.find_first_not_of(" \t");
        // Only a # that is the first visible character makes a comment; "type #1" types "#1".
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        line.remove_prefix(first);
        auto space = line.find(' ');
        std::string_view verb = line.substr(0, space);
        // Just one space separates the verb from its argument, and the remainder is kept as it
        // stands: "type  hi" with two spaces types " hi", and "wait  2" is refused because the
        // number then starts with a space. Commands that go through words() accept extra spaces.
        std::string_view rest = space == std::string_view::npos ? std::string_view {} : line.substr(space + 1);
        auto bad = [&](ParseError::Kind kind) {
            return ParseError { kind, line_number, std::string(verb), std::string(line) };
        };
        using Kind = ParseError::Kind;
        Command c { Command::Quit, {}, 0, 0, 0, line_number };
        if (verb == "wait") {
            auto n = parse_number(rest);
            if (!n || *n < 0)
                return bad(Kind::BadSeconds);
            c.kind = Command::Wait;
            c.number = *n;
        } else if (verb == "wait-log" || verb == "type") {
            if (rest.empty())
                return bad(Kind::NeedsText);
            c.kind = verb == "type" ? Command::Type : Command::WaitLog;
            c.text = std::string(rest);
        } else if (verb == "tap") {
            auto w = words(rest);
            if (w.size() != 1)
                return bad(Kind::NeedsOneName);
            c.kind = Command::Tap;
            c.text = std::string(w[0]);
        } else if (verb == "drag") {
            auto w = words(rest);
            std::optional<double> dx, dy;
            if (w.size() == 3) {
                // from_chars accepts no leading plus, so the sign is taken off first and a minus
                // is applied afterwards: "+40" gives 40 and "-40" gives -40.
                auto signed_number = [](std::string_view t) -> std::optional<double> {
                    bool negative = !t.empty() && t.front() == '-';
                    if (negative || (!t.empty() && t.front() == '+'))
                        t.remove_prefix(1);
                    auto n = parse_number(t);
                    if (n && negative)
                        *n = -*n;
                    return n;
                };
                dx = signed_number(w[1]);
                dy = signed_number(w[2]);
            }
            // A wrong word count leaves both numbers empty, so this one check covers missing words
            // as well as unreadable numbers.
            if (!dx || !dy)
                return bad(Kind::NeedsNameAndNumbers);
            c.kind = Command::Drag;
            c.text = std::string(w[0]);
            c.dx = static_cast<float>(*dx);
            c.dy = static_cast<float>(*dy);
        } else if (verb == "key") {
            if (!key_named(rest))
                return bad(Kind::UnknownKey);
            c.kind = Command::Key;
            c.text = std::string(rest);
        } else if (verb == "screenshot" || verb == "dump") {
            if (rest.empty())
                return bad(Kind::NeedsFile);
            c.kind = verb == "dump" ? Command::Dump : Command::Screenshot;
            c.text = std::string(rest);
        } else if (verb == "quit") {
            if (!rest.empty())
                return bad(Kind::TakesNothing);
            c.kind = Command::Quit;
        } else {
            return bad(Kind::UnknownCommand);
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

ScriptDriver::ScriptDriver(Engine& engine, std::vector<Command> commands)
    : m_engine(&engine)
    , m_commands(std::move(commands))
{
}

// Ends the script without quitting the engine; the caller learns of it through finished() and
// failed(). The reason must not be empty of text overall, since failed() only looks at whether
// m_error holds anything.
void ScriptDriver::fail(Command const& c, std::string const& why)
{
    m_error = "script line " + std::to_string(c.line) + ": " + why;
    m_finished = true;
}

void ScriptDriver::update()
{
    // A frame has run since the last call: input posted then has been handled.
    m_input_pending = false;
    while (!m_finished) {
        if (m_next >= m_commands.size()) {
            // The end of the script quits as the quit command does.
            m_finished = true;
            m_engine->quit();
            return;
        }
        Command const& c = m_commands[m_next];
        if (!run(c))
            return;
        // The quit command returns true but has already set m_finished, so the loop stops here
        // instead of moving on.
        if (m_finished)
            return;
        ++m_next;
        m_begun = false;
    }
}

double ScriptDriver::next_due() const
{
    if (m_finished)
        return std::numeric_limits<double>::infinity();
    // m_until belongs to the current command only once that command has begun; before that it may
    // still hold the deadline of an earlier wait.
    if (m_begun && m_next < m_commands.size()) {
        auto kind = m_commands[m_next].kind;
        if (kind == Command::Wait || kind == Command::WaitLog)
            return m_until;
    }
    return m_engine->time();
}

// Undoes the begun mark so that the next call counts as the command's first again. Drag depends on
// this: its first call creates m_drag, and a later call without it would use an empty optional.
bool ScriptDriver::wait_for_input_frame()
{
    m_begun = false;
    return false;
}

bool ScriptDriver::run(Command const& c)
{
    Engine& engine = *m_engine;
    Scene* scene = engine.scene();
    bool first = !m_begun;
    m_begun = true;
    switch (c.kind) {
    case Command::Wait:
        // The wait counts from the frame that reaches the command: "wait 2" reached at time 10
        // ends at 12.
        if (first)
            m_until = engine.time() + c.number;
        return engine.time() + 1e-9 >= m_until;
    case Command::WaitLog: {
        Log const& log = Log::instance();
        if (first) {
            // Lines already in the log when the command begins do not count, only those written
            // after this mark.
            m_log_mark = log.written();
            m_until = engine.time() + wait_log_limit_seconds;
            return false;
        }
        // Marks count every line written, so lines dropped from the log's window do not shift them;
        // a clear() starts the count again.
        m_log_mark = std::min(m_log_mark, log.written());
        for (std::size_t n = std::max(m_log_mark, log.dropped()); n < log.written(); ++n) {
            if (log.lines()[n - log.dropped()].find(c.text) != std::string::npos)
                return true;
        }
        // The next call searches only newer lines. The limit is tested after the search, so a
        // match found in the last frame still succeeds.
        m_log_mark = log.written();
        if (engine.time() >= m_until)
            fail(c, "no log line with '" + c.text + "' within 30 s");
        return false;
    }
    case Command::Tap: {
        if (m_input_pending)
            return wait_for_input_frame();
        auto target = resolve_object(*scene, c.text);
        if (!target) {
            fail(c, "tap: " + engine::describe(target.error()));
            return false;
        }
        post_tap(engine, **target);
        m_input_pending = true;
        return true;
    }
    case Command::Drag: {
        if (first && m_input_pending)
            return wait_for_input_frame();
        if (first) {
            auto target = resolve_object(*scene, c.text);
            if (!target) {
                fail(c, "drag: " + engine::describe(target.error()));
                return false;
            }
            // The target is looked up once, so the drag starts from the object's centre at this
            // moment and does not follow the object if it moves.
            m_drag.emplace(engine, (*target)->visible_rect().center(), Vec2 { c.dx, c.dy }, 0.2);
        }
        if (m_drag->update()) {
            m_drag.reset();
            m_input_pending = true;
            return true;
        }
        return false;
    }
    case Command::Key: {
        // parse() has already refused unknown key names, so the fallback matters only for a
        // command list built some other way.
        Key key = key_named(c.text).value_or(Key::Enter);
        engine.input().key_down(key);
        engine.input().key_up(key);
        m_input_pending = true;
        return true;
    }
    case Command::Type:
        engine.input().text(c.text);
        m_input_pending = true;
        return true;
    case Command::Screenshot:
        if (first) {
            m_shot = std::make_shared<std::optional<std::string>>();
            // The callback holds its own share of the result slot, so it can still write there
            // after the driver is gone. No value means the screenshot is pending, an empty string
            // that it succeeded, and other text is the error.
            auto shot = m_shot;
            engine.request_screenshot(c.text, [shot](std::string const& error) { *shot = error; });
            return false;
        }
        if (!m_shot->has_value())
            return false;
        if (!m_shot->value().empty()) {
            fail(c, "screenshot: " + m_shot->value());
            return false;
        }
        return true;
    case Command::Dump: {
        if (m_input_pending)
            return wait_for_input_frame();
        std::ofstream out(c.text, std::ios::binary | std::ios::trunc);
        out << dump_tree(*scene);
        // A failed open also leaves the stream in an error state, so this check after the write
        // covers both.
        if (!out) {
            fail(c, "dump: cannot write " + c.text);
            return false;
        }
        return true;
    }
    case Command::Quit:
        m_finished = true;
        engine.quit();
        return true;
    }
    return true;
}

}
