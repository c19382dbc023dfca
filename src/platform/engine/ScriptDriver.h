// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/engine/Driving.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::engine {

class Engine;

// Plays a plain-text script on the scene clock while the app runs, one command a line:
//   wait SECONDS | wait-log TEXT | tap NAME | drag NAME DX DY | key back|space|enter | type TEXT
//   screenshot FILE | dump FILE | quit          ('#' starts a comment)
// Input commands post their events and go on; a command that looks at the scene (tap, drag,
// dump) first lets a frame handle input posted before it, so each acts on what the last one did.
// update() is called after every frame. A failed run keeps the reason; the host exits with 3.
class ScriptDriver {
public:
    struct Command {
        enum Kind { Wait, WaitLog, Tap, Drag, Key, Type, Screenshot, Dump, Quit } kind;
        std::string text;
        double number = 0;
        float dx = 0, dy = 0;
        int line = 0;
    };

    // Why a script cannot be played: the line, the kind of fault and the line's text (the verb for
    // the kinds about one verb). describe() words it: "line 2: unknown command 'fly': fly away".
    struct ParseError {
        enum class Kind {
            BadSeconds,
            NeedsText,
            NeedsOneName,
            NeedsNameAndNumbers,
            UnknownKey,
            NeedsFile,
            TakesNothing,
            UnknownCommand
        };
        Kind kind = Kind::UnknownCommand;
        int line = 0;
        std::string verb;
        std::string text;
    };
    static std::string describe(ParseError const& error);

    static Result<std::vector<Command>, ParseError> parse(std::string_view script);

    ScriptDriver(Engine&, std::vector<Command>);

    void update();
    bool finished() const { return m_finished; }
    // The scene time at which the script needs its next frame: the end of a wait, the limit of a
    // wait for a log line (a line comes with a frame of its own); now for every other command.
    double next_due() const;
    bool failed() const { return !m_error.empty(); }
    std::string const& error() const { return m_error; }

    static constexpr double wait_log_limit_seconds = 30;

private:
    void fail(Command const&, std::string const& why);
    // Runs the current command; true when the driver may go straight on to the next one.
    bool run(Command const&);
    bool wait_for_input_frame();

    Engine* m_engine;
    std::vector<Command> m_commands;
    std::size_t m_next = 0;
    bool m_finished = false;
    std::string m_error;

    // State of the command under way.
    bool m_begun = false;
    double m_until = 0;
    std::size_t m_log_mark = 0;
    bool m_input_pending = false;
    std::optional<DragMotion> m_drag;
    std::shared_ptr<std::optional<std::string>> m_shot;
};

}
