#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "platform/translations.h"
#include "scenes/scene_registry.h"
#include "shell/app/app_options.h"
#include "shell/app/app_runs.h"
#include "shell/app/default_paths.h"
#include "shell/app/desktop_runtime.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

// Ends the process the way a crash does, with no clean-up of any kind, at a chosen log line.
class CrashAtLogSink final : public wf::LogSink {
  public:
    CrashAtLogSink(std::string text, int count) : m_text(std::move(text)), m_left(count) {}
    void write(wf::LogLevel, std::string_view line) override {
        if (line.find(m_text) != std::string_view::npos && --m_left == 0)
            ::kill(::getpid(), SIGKILL);
    }

  private:
    std::string m_text;
    int m_left;
};

void onSignal(int) {
    g_stop = 1;
}

// Decoded covers and the window's drawing buffers are blocks of a few hundred kilobytes to a few
// megabytes that live for a frame or a decode. Left to itself glibc raises its mmap threshold
// after the first such block is freed, so the later ones come from the heap, which never gives back
// what lies below its highest live block: a start to the grid kept about 130 MiB of heap against
// 55 MiB with the threshold held where it starts.
void returnLargeBlocksToTheSystem() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    returnLargeBlocksToTheSystem();
    wf::ParsedCommandLine parsed = wf::parseCommandLine(argc, argv);
    if (!parsed.options)
        return parsed.exitCode;
    wf::AppOptions options = *parsed.options;

    wf::Log::addSink<wf::StderrSink>();
    if (!options.logFile.empty()) {
        auto* file = wf::Log::addSink<wf::FileSink>(options.logFile);
        if (!file->isOpen()) {
            wf::Log::error("Log: cannot write " + options.logFile);
            return 2;
        }
    }
    if (!options.crashAtText.empty())
        wf::Log::addSink<CrashAtLogSink>(options.crashAtText, options.crashAtCount);
    // Before anything opens: a screen name that does not exist is a mistake on the command line.
    if (!wf::defaultSceneRegistry().find(options.scene)) {
        wf::Log::error("Start: " + wf::unknownSceneMessage(wf::defaultSceneRegistry(), options.scene));
        return 2;
    }
#ifndef WF_HAVE_WINDOW
    if (!options.headless) {
        wf::Log::warning("This build has no window; running headless");
        options.headless = true;
    }
#endif

    std::vector<wf::ScriptCommand> script;
    if (!options.scriptFile.empty()) {
        wf::Result<std::vector<wf::ScriptCommand>> loaded = wf::loadScript(options.scriptFile);
        if (!loaded) {
            wf::Log::error("automation: " + options.scriptFile + ": " + loaded.error());
            return 2;
        }
        script = std::move(loaded).value();
    }

    wf::useTranslations(wf::findLocaleDir(wf::executableDir()));
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const auto stop = [] { return g_stop != 0; };

    const wf::Result<wf::RuntimeSetup> setup = wf::prepareRuntimeSetup(options);
    if (!setup) {
        wf::Log::error("Start: " + setup.error());
        return 2;
    }
    const int status = options.headless ? wf::runHeadless(options, *setup, std::move(script), stop)
#ifdef WF_HAVE_WINDOW
                                        : wf::runWindowed(options, *setup, std::move(script), stop);
#else
                                        : 2;
#endif
    wf::Log::info("Wrenfold: exit " + std::to_string(status));
    wf::Log::clearSinks();
    return status;
}
