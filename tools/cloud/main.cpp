#include <csignal>
#include <iostream>

#include "cloud/cloud_cli.h"
#include "cloud/cloud_server.h"

// Runs the stand-in until SIGINT or SIGTERM. The first line on standard output is the URL it
// listens on, so scripts started with --port 0 can read where to send the app.
int main(int argc, char** argv) {
    wf::CloudConfig config;
    int exitCode = 0;
    if (wf::parseCloudCommandLine(argc, argv, config, exitCode) == wf::CliResult::Exit)
        return exitCode;

    // Blocked before the worker threads exist, so only sigwait below ever sees these signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    wf::CloudServer server(std::move(config));
    if (const wf::Result<> started = server.start(); !started) {
        std::cerr << "wrenfold-cloud: " << started.error() << '\n';
        return 1;
    }
    std::cout << server.baseUrl() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
