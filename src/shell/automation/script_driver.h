#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/result.h"
#include "shell/automation/script.h"

namespace wf {

class Engine;
class LogWatch;
class PointerInput;

// Runs an automation script against a live app, one frame at a time, in the headless loop and in
// the window alike. Call step() once per frame before Engine::tick. Commands run in order until one
// has to wait; a tap, a typed text or a web view message also ends the frame's commands, so what
// follows sees its effect. A missing object, a covered tap or a wait that runs out stops the run
// with a clear message (logged as an error, "automation: line N: ...") and exit status 1.
class ScriptDriver {
  public:
    // A screenshot hook answers an error of kind ErrorKind::NotYet while there is no drawn frame
    // to take (a window that has not drawn since a page changed): the driver asks again at each
    // next frame, for up to SCREENSHOT_WAIT_SECONDS.
    static constexpr double SCREENSHOT_WAIT_SECONDS = 5;

    struct Hooks {
        // Each fails with what went wrong.
        std::function<Result<>(const std::filesystem::path& file)> screenshot;
        std::function<Result<>(const std::string& url)> webViewMessage;
        // Clicks inside the open page; only a real web view has a page to click in.
        std::function<Result<>(const std::string& selector)> webViewClick;
        // The platform's back action inside the open view.
        std::function<Result<>()> webViewBack;
    };

    ScriptDriver(Engine& engine, PointerInput& input, std::vector<ScriptCommand> commands, Hooks hooks);
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    void step();

    bool finished() const { return m_finished; }
    // 0 after quit or the last command, 1 after a failure.
    int exitStatus() const { return m_exitStatus; }
    const std::string& failure() const { return m_failure; }
    // True while a wait-log waits: what it waits for may come from outside the app (a server),
    // so the headless loop paces those frames in real time.
    bool waitingForLog() const;
    // Whether running out of commands ends the run (headless) or leaves the app running (window).
    bool quitAtEnd = true;

  private:
    enum class Outcome { Done, Wait, Yield };
    Outcome run(const ScriptCommand& cmd);
    Outcome tap(const ScriptCommand& cmd);
    Outcome scroll(const ScriptCommand& cmd);
    Outcome type(const ScriptCommand& cmd);
    Outcome answerGate(const ScriptCommand& cmd);
    void fail(const ScriptCommand& cmd, const std::string& message);

    Engine& m_engine;
    PointerInput& m_input;
    std::vector<ScriptCommand> m_commands;
    Hooks m_hooks;
    LogWatch* m_log;
    size_t m_next = 0;
    bool m_started = false;  // the current command has begun waiting
    double m_startTime = 0;
    bool m_finished = false;
    int m_exitStatus = 0;
    std::string m_failure;
};

}  // namespace wf
