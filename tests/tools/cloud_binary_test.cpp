/*
 * Starts the built wrenfold-cloud program as a real child process and checks it from outside,
 * through its printed lines, exit code, request log and HTTP replies. CloudProcess keeps what it
 * has read from each pipe in a buffer: readLine takes lines off the front of the output buffer,
 * and finish reaps the child and leaves the rest for output() and errors(). A test that talks to
 * the server must read the URL line first, since that line carries the address. Both buffers are
 * complete only once finish has reaped the child.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cloud_test_support.h"

extern char** environ;

namespace wf::test {
namespace {

// Runs wrenfold-cloud as a child process with its standard output and error in pipes.
class CloudProcess {
  public:
    explicit CloudProcess(std::vector<std::string> args) {
        // The program's path becomes argv[0] and is also the path given to posix_spawn, which does
        // not search PATH.
        args.insert(args.begin(), WF_BINARY_DIR "/tools/cloud/wrenfold-cloud");
        // These pointers refer to the strings inside args, so args must not change between here
        // and the spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in the order added: the write ends become descriptors 1 and
        // 2, then the read ends, which only the parent uses, are closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held a write end, the pipes would never reach end of stream, and
        // readLine would wait out its whole guard after the child had died.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~CloudProcess() {
        // A positive pid means the child was not reaped, as when an ASSERT left the test early or
        // finish timed out. SIGKILL cannot be caught, so the blocking waitpid does not hang on a
        // server that ignores gentler signals.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
        close(m_err);
    }

    // The next line of standard output, or empty when none came within the guard.
    std::string readLine(std::chrono::seconds guard = std::chrono::seconds(20)) {
        // Turns false at end of stream, so a child that exits without printing a line ends the
        // wait early.
        bool open = true;
        // A line that never comes shows as the empty line the caller checks.
        (void)test::waitFor(
            "a line from wrenfold-cloud", [&] { return !open || m_outText.find('\n') != std::string::npos; },
            [&] { open = readSome(m_out, m_outText, 50); }, static_cast<double>(guard.count()));
        size_t end = m_outText.find('\n');
        if (end == std::string::npos)
            return {};
        std::string line = m_outText.substr(0, end);
        // One read may bring several lines. With "a\nb\n" buffered, end is 1, "a" is returned and
        // two characters are erased, which leaves "b\n" for the next call or for output().
        m_outText.erase(0, end + 1);
        return line;
    }

    // Waits for the exit (after `signal`, when given) and collects what is left of both outputs.
    int finish(int signal = 0, std::chrono::seconds guard = std::chrono::seconds(20)) {
        if (signal != 0)
            kill(m_pid, signal);
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. Both pipes are read between
        // the checks because a child blocked on a full pipe could never exit.
        const ::testing::AssertionResult exited = test::waitFor(
            "wrenfold-cloud's exit", [&] { return waitpid(m_pid, &status, WNOHANG) != 0; },
            [&] {
                readSome(m_out, m_outText, 10);
                readSome(m_err, m_errText, 10);
            },
            static_cast<double>(guard.count()));
        // m_pid is kept on a timeout, so the destructor still kills and reaps the child.
        if (!exited) {
            ADD_FAILURE() << exited.message();
            return -1;
        }
        // Once reaped, the pid may be given to another process, so the destructor must not signal
        // it.
        m_pid = -1;
        while (readSome(m_out, m_outText, 0)) {
        }
        while (readSome(m_err, m_errText, 0)) {
        }
        // Death by a signal gives -1, so a test that sends SIGTERM and expects 0 proves that the
        // server handled the signal and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return m_outText; }
    const std::string& errors() const { return m_errText; }

  private:
    // False at the end of the stream.
    static bool readSome(int fd, std::string& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        // With a positive timeout, silence means the stream is still open. With 0 it means nothing
        // is left to read, which ends the loops in finish.
        if (poll(&p, 1, timeoutMs) <= 0)
            return timeoutMs > 0;
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outText;
    std::string m_errText;
};

TEST(CloudBinaryTest, RunsFromSettingsAndFlagsAndPrintsItsUrlFirst) {
    TempDir dir;
    writeSampleBucket(dir / "bucket/Rivadiv");
    // The flag must win over the file's access code; the file's secrets must work.
    writeFile(dir / "settings.json",
              std::string(R"({"bucket":")") + (dir / "bucket/Rivadiv").string() +
                  R"(","appService":{"clientId":")" + APP_CLIENT_ID + R"(","clientSecret":")" +
                  APP_CLIENT_SECRET + R"(","appId":")" + APP_ID +
                  R"(","accessCode":"from-file"},"faults":[{"path":"/Rivadiv/Covers.zip","status":418}]})");
    // Port 0 lets the system choose a free port, so the test learns the address from the printed
    // URL.
    CloudProcess cloud({"--settings", (dir / "settings.json").string(), "--port", "0", "--access-code",
                        ACCESS_CODE, "--request-log", (dir / "requests.log").string(), "--fault",
                        "/collect;status=500"});
    const std::string baseUrl = cloud.readLine();
    ASSERT_TRUE(baseUrl.starts_with("http://127.0.0.1:")) << baseUrl << cloud.errors();

    {
        // Closed before the stop, so the server need not wait out an idle connection.
        CurlHttpClient client;
        EXPECT_EQ(runRequest(client, HttpRequest::get(baseUrl + "/Rivadiv/Manifest.json"))->outcome(),
                  HttpOutcome::Success);
        // The 418 comes from the settings file and the 500 from the flag, so a fault given as a
        // flag must not displace those in the file.
        EXPECT_EQ(runRequest(client, HttpRequest::get(baseUrl + "/Rivadiv/Covers.zip"))->statusCode(), 418);
        EXPECT_EQ(runRequest(client, HttpRequest::get(baseUrl + "/collect?v=1"))->statusCode(), 500);
        auto token =
            HttpRequest::post(baseUrl + "/appauth/createToken",
                              std::string(R"({"clientId":")") + APP_CLIENT_ID + R"(","clientSecret":")" +
                                  APP_CLIENT_SECRET + R"(","appId":")" + APP_ID + R"("})");
        auto reply = runRequest(client, std::move(token));
        ASSERT_EQ(reply->outcome(), HttpOutcome::Success) << reply->error();
        EXPECT_NE(reply->body().find(ACCESS_CODE), std::string::npos);
    }
    EXPECT_EQ(cloud.finish(SIGTERM), 0);
    // readLine has already taken the URL away, so this shows that the request lines went to the
    // log file instead.
    EXPECT_EQ(cloud.output(), "");
    const std::string log = readFile(dir / "requests.log");
    EXPECT_NE(log.find("GET /Rivadiv/Covers.zip 418\n"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /appauth/createToken 200\n"), std::string::npos) << log;
    // The token request carried the client secret and its reply the access code, so logging either
    // body would fail here.
    for (const std::string& secret : std::vector<std::string>{APP_CLIENT_SECRET, ACCESS_CODE}) {
        EXPECT_EQ(log.find(secret), std::string::npos);
        EXPECT_EQ(cloud.errors().find(secret), std::string::npos);
    }
}

TEST(CloudBinaryTest, RequestLogGoesToStandardOutputAfterTheUrl) {
    TempDir dir;
    writeSampleBucket(dir / "bucket/Rivadiv");
    CloudProcess cloud({"--port", "0", "--bucket", (dir / "bucket/Rivadiv").string()});
    const std::string baseUrl = cloud.readLine();
    ASSERT_TRUE(baseUrl.starts_with("http://127.0.0.1:")) << cloud.errors();
    {
        CurlHttpClient client;
        runRequest(client, HttpRequest::head(baseUrl + "/Rivadiv/Level%201/Max%E2%80%99s%20Kite%21.zip"));
    }
    // The log keeps the target percent-encoded, just as it was sent.
    EXPECT_EQ(cloud.readLine(), "HEAD /Rivadiv/Level%201/Max%E2%80%99s%20Kite%21.zip 200");
    EXPECT_EQ(cloud.finish(SIGINT), 0);
}

TEST(CloudBinaryTest, HelpAndBadArguments) {
    CloudProcess help({"--help"});
    EXPECT_EQ(help.finish(), 0);
    for (const char* flag : {"--port", "--bucket", "--settings", "--fault", "--tls-cert", "--android-ver"}) {
        EXPECT_NE(help.output().find(flag), std::string::npos) << flag;
    }

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // No signal is sent, so each child must stop by itself. A server that started despite its bad
    // argument would run into the guard and be reported as a failure.
    for (const auto& c :
         std::vector<Case>{{{"--fault", "/x;loud=1"}, "unknown fault setting"},
                           {{"--settings", "/nonexistent/settings.json"}, "cannot read settings"},
                           {{"--bucket-path", "Rivadiv"}, "bucket path"},
                           {{"--tls-key", WF_SOURCE_DIR "/CMakeLists.txt"}, "both"},
                           {{"--port", "many"}, "port"}}) {
        SCOPED_TRACE(c.args.front());
        CloudProcess bad(c.args);
        EXPECT_NE(bad.finish(), 0);
        EXPECT_NE(bad.errors().find(c.message), std::string::npos) << bad.errors();
    }
}

}  // namespace
}  // namespace wf::test
