/*
 * Works through a parsed script a frame at a time against the running engine. step() hands the
 * command at m_next to run(), and the Outcome that comes back decides whether the next command
 * follows in the same frame, in the next one, or whether this one is tried again. The object
 * commands find their target by path and act through PointerInput, while wait-log asks the log
 * sink the constructor registers. m_started and m_startTime belong to the current command and
 * begin afresh with each new one. A failure goes through fail(), which ends the run.
 */
#include "shell/automation/script_driver.h"

#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input/pointer_input.h"
#include "engine/input_field.h"
#include "engine/log.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "shell/automation/log_watch.h"
#include "shell/automation/scene_dump.h"
#include "shell/automation/scene_path.h"

namespace wf {

namespace {

std::string seconds(double s) {
    std::string t = std::to_string(s);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    return t;
}

}  // namespace

ScriptDriver::ScriptDriver(Engine& engine, PointerInput& input, std::vector<ScriptCommand> commands,
                           Hooks hooks)
    : m_engine(engine),
      m_input(input),
      m_commands(std::move(commands)),
      m_hooks(std::move(hooks)),
      m_log(Log::addSink<LogWatch>()) {}

ScriptDriver::~ScriptDriver() {
    // The sink was added in the constructor and must leave the log with the driver, which holds
    // only a pointer to it.
    Log::removeSink(m_log);
}

// m_started is cleared whenever step() moves on, so this turns true only after run() has tried the
// wait-log once without success.
bool ScriptDriver::waitingForLog() const {
    return !m_finished && m_started && m_next < m_commands.size() &&
           m_commands[m_next].kind == ScriptCommand::Kind::WaitLog;
}

// Setting m_finished is what stops the run: step() checks it before it looks at the outcome, so
// whatever a command returns after calling this has no effect, and m_next stays on the failed
// command.
void ScriptDriver::fail(const ScriptCommand& cmd, const std::string& message) {
    m_failure = "automation: line " + std::to_string(cmd.line) + ": " + std::string(commandName(cmd.kind)) +
                ": " + message;
    Log::error(m_failure);
    m_finished = true;
    m_exitStatus = 1;
}

// Done goes straight on to the next command, Yield moves on but leaves it for the next frame, and
// Wait keeps m_next and m_started so the same command is tried again.
void ScriptDriver::step() {
    while (!m_finished) {
        if (m_next >= m_commands.size()) {
            // With quitAtEnd false the driver stays unfinished, and each later call ends here
            // without doing anything.
            if (quitAtEnd) {
                Log::info("automation: end of script");
                m_finished = true;
            }
            return;
        }
        const ScriptCommand& cmd = m_commands[m_next];
        // answerGate() may grow m_commands and leave `cmd` dangling, so nothing below reads it.
        const Outcome outcome = run(cmd);
        if (m_finished || outcome == Outcome::Wait)
            return;
        ++m_next;
        m_started = false;
        if (outcome == Outcome::Yield)
            return;
    }
}

ScriptDriver::Outcome ScriptDriver::run(const ScriptCommand& cmd) {
    using K = ScriptCommand::Kind;
    const double now = m_engine.time().unscaledTime();
    // The clock starts at a command's first try, not when the script starts, so each time-out is
    // counted from the command's own beginning.
    if (!m_started) {
        m_started = true;
        m_startTime = now;
    }
    switch (cmd.kind) {
        case K::Wait:
            // The same tolerance routines use, so 60 steps of 1/60 s make a whole second.
            return now - m_startTime + 1e-6 >= cmd.seconds ? Outcome::Done : Outcome::Wait;
        case K::WaitLog:
            // The log is asked before the time is checked, so a line that came in by the last
            // frame still counts, and a time-out of 0 gets one look.
            if (m_log->consume(cmd.text))
                return Outcome::Done;
            if (now - m_startTime + 1e-6 >= cmd.seconds) {
                fail(cmd,
                     "no log line containing \"" + cmd.text + "\" within " + seconds(cmd.seconds) + " s");
                return Outcome::Done;
            }
            return Outcome::Wait;
        case K::Tap:
            return tap(cmd);
        case K::Scroll:
            return scroll(cmd);
        case K::Type:
            return type(cmd);
        case K::Screenshot: {
            // A hook that was not set becomes an ordinary error, so it fails the script along the
            // same path as a hook that ran and failed.
            const Result<> taken =
                m_hooks.screenshot ? m_hooks.screenshot(cmd.text) : Error{"this run cannot draw"};
            // Only NotYet is worth another try; any other error fails at once. The window for
            // retries runs from the first try.
            if (!taken && taken.errorKind() == ErrorKind::NotYet) {
                if (now - m_startTime + 1e-6 < SCREENSHOT_WAIT_SECONDS)
                    return Outcome::Wait;
                fail(cmd, taken.error() + " within " + seconds(SCREENSHOT_WAIT_SECONDS) + " s");
            } else if (!taken) {
                fail(cmd, taken.error());
            } else {
                Log::info("automation: screenshot " + cmd.text);
            }
            return Outcome::Done;
        }
        case K::DumpScene: {
            // The error code is not looked at: if the directory could not be made, the stream does
            // not open and the check after close() reports it.
            std::error_code ec;
            const std::filesystem::path file = cmd.text;
            if (file.has_parent_path())
                std::filesystem::create_directories(file.parent_path(), ec);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << dumpScene(*m_engine.root());
            // Closing before the check flushes the buffer, so a write that fails only then, on a
            // full disk for example, is noticed too.
            out.close();
            if (!out)
                fail(cmd, "cannot write " + cmd.text);
            else
                Log::info("automation: dump-scene " + cmd.text);
            return Outcome::Done;
        }
        case K::WebViewMessage: {
            const Result<> sent =
                m_hooks.webViewMessage ? m_hooks.webViewMessage(cmd.text) : Error{"this run has no web view"};
            if (!sent)
                fail(cmd, sent.error());
            return Outcome::Yield;
        }
        case K::WebViewClick: {
            const Result<> clicked = m_hooks.webViewClick
                                         ? m_hooks.webViewClick(cmd.text)
                                         : Error{"this run has no page to click in (it needs the window)"};
            if (!clicked)
                fail(cmd, clicked.error());
            else
                Log::info("automation: webview-click " + cmd.text);
            return Outcome::Yield;
        }
        case K::WebViewBack: {
            const Result<> back =
                m_hooks.webViewBack ? m_hooks.webViewBack() : Error{"this run has no web view"};
            if (!back)
                fail(cmd, back.error());
            else
                Log::info("automation: webview-back");
            return Outcome::Yield;
        }
        case K::AnswerGate:
            return answerGate(cmd);
        case K::Quit:
            Log::info("automation: quit");
            m_finished = true;
            m_exitStatus = 0;
            return Outcome::Done;
    }
    return Outcome::Done;
}

// The checks run from the path to the point: the object exists, is active, has its centre in the
// canvas and in each viewport above it, and is what a press there would reach. The first that does
// not hold fails the command.
ScriptDriver::Outcome ScriptDriver::tap(const ScriptCommand& cmd) {
    const Result<GameObject*> found = findByPath(m_engine.root(), cmd.path);
    if (!found) {
        fail(cmd, "no object at \"" + cmd.path + "\": " + found.error());
        return Outcome::Done;
    }
    GameObject* target = *found;
    if (!target->activeInHierarchy()) {
        fail(cmd, "\"" + cmd.path + "\" is not active");
        return Outcome::Done;
    }
    // The mean of the four corners is the centre even of a turned object. Corners (10,20),
    // (110,20), (110,60) and (10,60) add up to (240,160), which gives (60,40).
    const auto corners = target->canvasCorners();
    const Vec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    // A person sees only the canvas, and of a scroll view's content only what its viewport shows:
    // a tap elsewhere would pass where no finger could.
    const Vec2 canvas = m_engine.canvasSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > canvas.x || centre.y > canvas.y) {
        fail(cmd, "\"" + cmd.path + "\" lies outside the canvas");
        return Outcome::Done;
    }
    // The walk goes all the way to the root, so with nested scroll views the centre must show in
    // every one. It starts at the parent: a scroll view that is itself the target is not checked
    // against its own viewport.
    for (GameObject* o = target->parent(); o; o = o->parent()) {
        const ScrollRect* scroll = o->getComponent<ScrollRect>();
        if (scroll && !scroll->viewportCanvasRect().contains(centre)) {
            fail(cmd,
                 "\"" + cmd.path + "\" lies outside the viewport of the scroll view \"" + pathOf(o) + "\"");
            return Outcome::Done;
        }
    }
    // The tap is a real press at that point, so something drawn over the object takes it; say so
    // rather than pass silently.
    GameObject* hit = hitTest(m_engine.root(), centre);
    if (!hit) {
        fail(cmd, "nothing at the centre of \"" + cmd.path + "\" takes presses");
        return Outcome::Done;
    }
    // A hit on a child, such as the label in a button, or on an ancestor, such as the button
    // around a label, counts as reaching the target.
    if (!target->isAncestorOf(hit) && !hit->isAncestorOf(target)) {
        fail(cmd, "\"" + cmd.path + "\" is covered by \"" + pathOf(hit) + "\"");
        return Outcome::Done;
    }
    Log::info("automation: tap " + cmd.path);
    m_input.tap(centre);
    return Outcome::Yield;
}

ScriptDriver::Outcome ScriptDriver::scroll(const ScriptCommand& cmd) {
    const Result<GameObject*> found = findByPath(m_engine.root(), cmd.path);
    if (!found || !(*found)->activeInHierarchy()) {
        fail(cmd, "no active object at \"" + cmd.path + "\"");
        return Outcome::Done;
    }
    const Rect r = (*found)->canvasRect();
    Log::info("automation: scroll " + cmd.path + " " + cmd.text);
    // `seconds` carries the units here: 200 gives a wheel of {0, 200} at the middle of the
    // object's rectangle.
    m_input.wheel({r.x + r.width / 2, r.y + r.height / 2}, {0, static_cast<float>(cmd.seconds)});
    return Outcome::Yield;
}

ScriptDriver::Outcome ScriptDriver::answerGate(const ScriptCommand& cmd) {
    const Result<GameObject*> found = findByPath(m_engine.root(), cmd.path + "/question");
    const Text* question = found ? (*found)->getComponent<Text>() : nullptr;
    if (!question) {
        fail(cmd, "no question text at \"" + cmd.path + "/question\"");
        return Outcome::Done;
    }
    // "24  ÷  6  =  ": the dividend, the sign, the divisor.
    std::istringstream in(question->text);
    long dividend = 0, divisor = 0;
    std::string sign;
    // Extraction splits at blanks, so the sign must stand apart: "24÷6" would read "÷6" as the
    // sign and fail. The sign is compared as its two UTF-8 bytes, and the "=" is left unread.
    if (!(in >> dividend >> sign >> divisor) || sign != "\xC3\xB7" || divisor == 0) {
        fail(cmd, "\"" + question->text + "\" is no division");
        return Outcome::Done;
    }
    Log::info("automation: answer-gate " + cmd.path);
    // The answer is typed as taps on the keypad, each a command of its own after this one.
    std::vector<ScriptCommand> taps;
    // 24 and 6 give "4", so one digit and OK; 144 and 12 give "12", so taps on 1, 2 and OK.
    std::string keys = std::to_string(dividend / divisor);
    for (const char digit : keys) {
        ScriptCommand tapKey;
        tapKey.kind = ScriptCommand::Kind::Tap;
        // The taps carry the answer-gate's line, so a key that cannot be tapped is reported there.
        tapKey.line = cmd.line;
        tapKey.path = cmd.path + "/keypad/" + std::string(1, digit);
        taps.push_back(std::move(tapKey));
    }
    ScriptCommand ok;
    ok.kind = ScriptCommand::Kind::Tap;
    ok.line = cmd.line;
    ok.path = cmd.path + "/keypad/OK";
    taps.push_back(std::move(ok));
    // `cmd` lives in the list that grows here; it is not used after this.
    m_commands.insert(m_commands.begin() + static_cast<std::ptrdiff_t>(m_next) + 1, taps.begin(), taps.end());
    // Done lets step() take the first inserted tap in this same frame; as each tap yields, the
    // others follow one per frame.
    return Outcome::Done;
}

ScriptDriver::Outcome ScriptDriver::type(const ScriptCommand& cmd) {
    const Result<GameObject*> found = findByPath(m_engine.root(), cmd.path);
    if (!found) {
        fail(cmd, "no object at \"" + cmd.path + "\": " + found.error());
        return Outcome::Done;
    }
    // The path may name the field itself or an object that holds it.
    InputField* field = (*found)->getComponentInChildren<InputField>();
    if (!field) {
        fail(cmd, "\"" + cmd.path + "\" has no active input field");
        return Outcome::Done;
    }
    if (!field->interactable) {
        fail(cmd, "the input field at \"" + cmd.path + "\" does not take input");
        return Outcome::Done;
    }
    Log::info("automation: type into " + cmd.path);
    m_input.focus(field);
    // Plain characters gather here and are sent before each \b or \n, which keeps the order: ab\bc
    // types "ab", presses backspace, then types "c".
    std::string run;
    const auto flush = [&] {
        m_input.typeText(run);
        run.clear();
    };
    for (size_t i = 0; i < cmd.text.size(); ++i) {
        // A backslash at the very end, or before any other character, is typed as it stands.
        if (cmd.text[i] == '\\' && i + 1 < cmd.text.size()) {
            const char e = cmd.text[i + 1];
            if (e == 'b' || e == 'n') {
                flush();
                e == 'b' ? m_input.backspace() : m_input.enter();
                ++i;
                continue;
            }
            if (e == '\\') {
                // Skipping both characters keeps the second backslash from starting an escape of
                // its own: \\b types a backslash and a "b".
                run += '\\';
                ++i;
                continue;
            }
        }
        run += cmd.text[i];
    }
    flush();
    return Outcome::Yield;
}

}  // namespace wf
