#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace wf {

// One line of an automation script. Blank lines and lines starting with "#" are skipped, and so is
// the rest of a line from a "#" that stands alone (a blank before it and a blank or the line's end
// after it), so "#0" in a path and "#quitbtn" in a selector stay as they are.
//   wait SECONDS                  frame time
//   wait-log TEXT [TIMEOUT]       a log line containing TEXT (quote TEXT when it ends in a number)
//   tap PATH                      press and release at the object's centre, which must lie in
//                                 the canvas and in the viewport of every scroll view above it
//   scroll PATH UNITS             a wheel over the object: its scroll view moves by UNITS canvas
//                                 units (positive brings what lies below into view)
//   type PATH TEXT                focus the field and type; \b is backspace, \n enter, \\ a backslash
//   screenshot FILE.png
//   dump-scene FILE
//   webview-message URL           what the open page would send through the message scheme
//   webview-click SELECTOR        a click on the open page's first element matching the CSS selector
//   webview-back                  the platform's back action inside the open page (Escape, a phone's Back)
//   answer-gate PATH              reads the grown-ups' question shown by PATH/question ("24 ÷ 6 = ")
//                                 and taps its answer's digits and OK on PATH/keypad, as a grown-up would
//   quit
// PATH is object names from the scene root joined by "/"; "#N" picks the child at index N (from 0).
struct ScriptCommand {
    enum class Kind {
        Wait,
        WaitLog,
        Tap,
        Scroll,
        Type,
        Screenshot,
        DumpScene,
        WebViewMessage,
        WebViewClick,
        WebViewBack,
        AnswerGate,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0;  // wait: the time; wait-log: the time-out; scroll: the units
    std::string path;    // tap, type, answer-gate
    std::string text;    // wait-log, type, and the file, URL or selector argument
};

inline constexpr double DEFAULT_WAIT_LOG_TIMEOUT = 10.0;

// The commands, or "line N: ..." for the first bad line.
Result<std::vector<ScriptCommand>> parseScript(std::string_view text);
Result<std::vector<ScriptCommand>> loadScript(const std::filesystem::path& file);

std::string_view commandName(ScriptCommand::Kind kind);

}  // namespace wf
