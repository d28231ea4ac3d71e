/*
 * Turns the program's arguments into a checked CloudConfig, or into an exit code when the program
 * should end instead. The arguments are parsed twice: a lenient pass looks for the settings file
 * alone, that file is loaded into the config, and a strict pass then writes the given flags over
 * it. Fault texts are gathered by the strict pass and become rules afterwards, behind those from
 * the file. The finished mix is checked last, since neither layer has to be complete on its own.
 */
#include "cloud/cloud_cli.h"

#include <iostream>

#include "platform/command_line.h"

namespace wf {
namespace {

// The settings file is read before the flags are applied, so it is found in a first pass that
// ignores everything else.
std::string findSettingsFile(int argc, char** argv) {
    CLI::App pre;
    // With the help flag left in, --help would throw here and the file would be skipped, so the
    // help text would show built-in defaults instead of the file's values.
    pre.set_help_flag();
    pre.allow_extras();
    std::string settings;
    pre.add_option("--settings", settings);
    try {
        pre.parse(argc, argv);
    } catch (const CLI::ParseError&) {
        // A broken --settings, such as one without its value, stays silent here: the strict pass
        // meets the same arguments and reports it.
        return {};
    }
    return settings;
}

// The parser writes a bound field only when its flag is given, which is what lets the file's
// values survive. capture_default_str() takes the field's value at this moment, so --help shows
// port 9000 if the file says so. `settings` is bound again so that the strict pass accepts the
// flag.
void addOptions(CLI::App& app, CloudConfig& c, std::vector<std::string>& faults, std::string& settings) {
    app.add_option("--settings", settings, "JSON settings file; the flags below override its members");
    app.add_option("--port", c.port, "Port on 127.0.0.1; 0 picks a free one")->capture_default_str();
    app.add_option("--bucket", c.bucketDir, "Folder served as the storage bucket, such as OUT/bucket/Rivadiv")
        ->check(CLI::ExistingDirectory);
    app.add_option("--bucket-path", c.bucketPath, "URL path of the bucket")->capture_default_str();
    app.add_option("--staging-prefix", c.stagingPrefix, "Path prefix of the staging services; empty: none")
        ->capture_default_str();
    app.add_option("--app-name", c.bucketAppName, "appName the bucket-URL service accepts")
        ->capture_default_str();

    app.add_option("--info-client-id", c.appInfo.clientId,
                   "App-info service: client id of the Basic credential");
    app.add_option("--info-client-secret", c.appInfo.clientSecret, "App-info service: client secret");
    app.add_option("--info-token", c.appInfo.accessToken,
                   "App-info service: access token to hand out (default: random)");
    app.add_option("--info-app-id", c.appInfo.appId,
                   "App-info service: the only app_id it knows (default: any)");
    app.add_option("--android-ver", c.appInfo.androidVersion, "Published app_ver for Android")
        ->capture_default_str();
    app.add_option("--ios-ver", c.appInfo.iosVersion, "Published app_ver for iOS")->capture_default_str();
    app.add_option("--windows-ver", c.appInfo.windowsVersion, "Published app_ver for Windows")
        ->capture_default_str();
    app.add_option("--mac-ver", c.appInfo.macVersion, "Published app_ver for macOS")->capture_default_str();

    app.add_option("--app-client-id", c.appService.clientId, "App service: clientId");
    app.add_option("--app-client-secret", c.appService.clientSecret, "App service: clientSecret");
    app.add_option("--app-id", c.appService.appId, "App service: appId");
    app.add_option("--access-code", c.appService.accessCode,
                   "App service: accessCode to hand out (default: random)");

    app.add_option("--request-log", c.requestLogFile, "Request log file (default: standard output)");
    app.add_option("--outbox", c.outboxFile, "File that collects resource e-mail requests, JSON lines");
    app.add_option("--hits", c.hitsFile, "File that collects analytics hit queries, one a line");
    app.add_option("--tls-cert", c.tlsCert, "PEM certificate: speak HTTPS")->check(CLI::ExistingFile);
    app.add_option("--tls-key", c.tlsKey, "PEM private key of the certificate")->check(CLI::ExistingFile);
    app.add_option("--fault", faults,
                   "Inject a fault: 'PATTERN;status=N;delay=MS;cut=BYTES;rate=BYTES_PER_S;drop;method=M;"
                   "times=N;body=TEXT' (PATTERN is a glob on the decoded path; body= takes the rest)");
}

}  // namespace

CliResult parseCloudCommandLine(int argc, char** argv, CloudConfig& config, int& exitCode) {
    std::string settings = findSettingsFile(argc, argv);
    if (!settings.empty()) {
        // A settings file that fails to load ends the program before the strict pass, even when
        // --help is given too.
        if (const Result<> loaded = loadCloudSettings(settings, config); !loaded) {
            std::cerr << "wrenfold-cloud: " << loaded.error() << '\n';
            exitCode = EXIT_USAGE;
            return CliResult::Exit;
        }
    }

    CLI::App app("Local stand-in for the storage bucket, bucket-URL, app-info, app and analytics services.",
                 "wrenfold-cloud");
    app.set_version_flag("--version", "wrenfold-cloud " WF_VERSION_TEXT);
    std::vector<std::string> faults;
    addOptions(app, config, faults, settings);
    if (const auto stop = parseOrExit(app, argc, argv)) {
        exitCode = *stop;
        return CliResult::Exit;
    }
    // Rules from flags are added to the file's, not swapped in: two in the file and one --fault
    // make three, with the flag's rule last.
    for (const auto& text : faults) {
        Result<FaultRule> rule = parseFaultRule(text);
        if (!rule) {
            std::cerr << "wrenfold-cloud: " << rule.error() << '\n';
            exitCode = EXIT_USAGE;
            return CliResult::Exit;
        }
        config.faults.push_back(std::move(*rule));
    }
    // An empty name would keep the log in memory, where nobody running the program could read it,
    // so it becomes standard output.
    if (config.requestLogFile.empty())
        config.requestLogFile = "-";
    // This must follow both layers: a certificate from the file and a key from a flag are valid
    // only together.
    if (const Result<> checked = checkCloudConfig(config); !checked) {
        std::cerr << "wrenfold-cloud: " << checked.error() << '\n';
        exitCode = EXIT_USAGE;
        return CliResult::Exit;
    }
    return CliResult::Run;
}

}  // namespace wf
