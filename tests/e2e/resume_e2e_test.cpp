// A reader download that breaks off, against nginx with its own Range and ETag handling: cut by
// the stand-in behind it, or the program killed mid-download; the next tap transfers only the
// rest, and the reader's files are the archive's.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "nginx_process.h"
#include "platform/json.h"
#include "platform/libzip_reader.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// Both tests break a download in a first run of the program, then repeat the same taps in a second
// run on the same data directory, so the second finds what the first left there. The nginx access
// log is the witness: two GETs of the archive in all, the second answered 206 with little more
// than half the bytes. The fixture holds the temporary directory and the cloud process. Each test
// makes its own nginx and writes the settings only after that, because they need its port.
const std::string SAMPLE = WF_BINARY_DIR "/sample";
// The apostrophe is U+2019, spelled as its three UTF-8 bytes; the s behind it is no hex digit, so
// the last escape ends there. FOLDER has no apostrophe at all.
const std::string ARCHIVE = SAMPLE + "/bucket/Rivadiv/Level 1/Sam\xE2\x80\x99s Cat.zip";
const std::string FOLDER = "Level 1/Sams Cat";

// Ends with the tap on Ok and a newline, so each script can append what it waits for next.
const std::string TAP_AND_ACCEPT =
    "wait-log \"showMenuItems: Level 1\" 30\n"
    "wait-log \"splash: done\" 10\n"
    "tap Home/iconsPanel/grid/content/#0\n"
    "wait-log \"not downloaded,Will you download and unzip\" 10\n"
    "wait 2.5\n"
    "tap Home/Popup/overlay/panel/buttons/ok\n";

struct Served {
    int status = 0;
    long bytes = 0;
};

// nginx's answers to GETs of the reader's archive, in order: status and body bytes sent.
std::vector<Served> archiveGets(const std::string& accessLog) {
    // Matches only the end of the name, so it does not matter how the request spells the
    // apostrophe. A line with "GET /Rivadiv/Level%201/Sams%20Cat.zip HTTP/1.1" 206 24000 gives
    // {206, 24000}; other requests are skipped.
    const std::regex line("\"GET [^\"]*%20Cat\\.zip HTTP/1\\.1\" ([0-9]+) ([0-9]+)");
    std::vector<Served> out;
    std::istringstream lines(accessLog);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line))
            out.push_back({std::stoi(m[1]), std::stol(m[2])});
    }
    return out;
}

// Every file entry of the archive is on disk with its size, and listed.
void expectTheArchivesFiles(const fs::path& folder) {
    LibzipReader zip;
    auto archive = zip.openFile(ARCHIVE);
    // Leaves only this function on failure, before the archive is dereferenced below.
    ASSERT_TRUE(archive) << archive.error();
    const std::string listed = readFile(folder / "files.txt");
    for (const ZipEntry& entry : (*archive)->entries()) {
        SCOPED_TRACE(entry.name);
        // The newline keeps a name from matching the start of a longer one: "a.js" is not found in
        // "a.json". Directory entries must be listed too.
        EXPECT_NE(listed.find(entry.name + "\n"), std::string::npos);
        if (!entry.isDirectory) {
            // This overload throws when the file is missing, which also fails the test.
            EXPECT_EQ(fs::file_size(folder / fs::u8path(entry.name)), entry.size);
        }
    }
    EXPECT_FALSE(fs::exists(folder / "readerArchive.zip"));
}

class ResumeEndToEnd : public ::testing::Test {
  protected:
    // Replaces only the bucket address, so archives come through nginx while the other settings
    // stay as made for the cloud process.
    void writeSettings(const std::string& bucketUrl) {
        Json settings = Json::parse(settingsFor(cloud.url()));
        settings["globalBucketURL"] = bucketUrl;
        std::ofstream(dir.path() / "wrenfold.json") << settings.dump(2);
    }
    // The log and script are named per run; settings and data directory are shared, which is what
    // lets a second run resume.
    std::string args(const std::string& name) const {
        return "--headless --config " + (dir.path() / "wrenfold.json").string() + " --assets " + SAMPLE +
               "/assets --data-dir " + (dir.path() / "data").string() + " --log " +
               (dir.path() / (name + ".log")).string() + " --script " +
               (dir.path() / (name + ".txt")).string();
    }
    ProgramRun run(const std::string& name, const std::string& script) {
        std::ofstream(dir.path() / (name + ".txt")) << script;
        return runProgram(args(name), 90);
    }
    std::uintmax_t archiveSize() const { return fs::file_size(fs::u8path(ARCHIVE)); }

    // Declared before cloud, whose arguments use its path; members are also destroyed in reverse,
    // so the directory outlives the process.
    TempDir dir;
    CloudProcess cloud{dir.path() / "cloud.out",
                       {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0", "--bucket",
                        SAMPLE + "/bucket/Rivadiv", "--app-name", "none",
                        // The first GET of a Level 1 archive breaks off at about half.
                        "--fault", "/Rivadiv/Level 1/*.zip;method=GET;cut=24000;times=1"}};
};

TEST_F(ResumeEndToEnd, ACutDownloadIsCompletedByTheNextTapWithTheRestOnly) {
    ASSERT_FALSE(cloud.url().empty());
    // nginx in front of the stand-in passes Range and If-Range on, as a bucket's front end does.
    NginxProcess nginx(dir.path() / "nginx", "", "    location / { proxy_pass " + cloud.url() + "; }\n");
    ASSERT_TRUE(nginx.ready()) << nginx.errorLog();
    writeSettings("http://127.0.0.1:" + std::to_string(nginx.port()) + "/Rivadiv");

    const ProgramRun first = run("cut", TAP_AND_ACCEPT + "wait-log \"popup.show(Oops!\" 30\nquit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    // A download that broke off must not leave the list of installed files.
    EXPECT_FALSE(fs::exists(dir.path() / "data" / FOLDER / "files.txt"));

    const ProgramRun second =
        run("again", TAP_AND_ACCEPT + "wait-log \"storing version\" 30\nwait 1\nquit\n");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(readFile(dir.path() / "again.log").find("Resuming "), std::string::npos);
    const std::vector<Served> gets = archiveGets(nginx.accessLog());
    // One GET per run: a silent retry or a second start from zero would add a third. It also
    // guards gets[1] below.
    ASSERT_EQ(gets.size(), 2u) << nginx.accessLog();
    EXPECT_EQ(gets[1].status, 206);
    // Were the archive 48000 bytes, the cut at 24000 would leave 24000, under the limit of 26400;
    // a full transfer would be far over it.
    EXPECT_LE(static_cast<double>(gets[1].bytes), 0.55 * static_cast<double>(archiveSize()));
    expectTheArchivesFiles(dir.path() / "data" / FOLDER);
}

TEST_F(ResumeEndToEnd, AKilledDownloadGoesOnAfterARestart) {
    ASSERT_FALSE(cloud.url().empty());
    // nginx serves the bucket itself, its own ETags and ranges, slowly enough to kill mid-way.
    NginxProcess nginx(dir.path() / "nginx", "",
                       "    root " + SAMPLE + "/bucket;\n    location /Rivadiv/Level { limit_rate 12k; }\n");
    ASSERT_TRUE(nginx.ready()) << nginx.errorLog();
    writeSettings("http://127.0.0.1:" + std::to_string(nginx.port()) + "/Rivadiv");

    // The awaited line never comes, so the program is still running when it is killed.
    std::ofstream(dir.path() / "killed.txt") << TAP_AND_ACCEPT << "wait-log \"no such line\" 60\n";
    const fs::path partial = dir.path() / "data" / FOLDER / ".readerArchive.zip.wf-part";
    {
        // Started directly instead of through run(), which returns only with the finished run's
        // result; the paths are the ones args() builds for the next run.
        ChildProcess app(
            dir.path() / "killed.out",
            {WF_BINARY_DIR "/wrenfold", "--headless", "--config", (dir.path() / "wrenfold.json").string(),
             "--assets", SAMPLE + "/assets", "--data-dir", (dir.path() / "data").string(), "--log",
             (dir.path() / "killed.log").string(), "--script", (dir.path() / "killed.txt").string()});
        ASSERT_TRUE(waitUntil(
            [&] {
                // Until the partial file exists, file_size returns the largest value, which passes
                // the comparison; the check of ec after it rejects that.
                std::error_code ec;
                return fs::file_size(partial, ec) >= archiveSize() / 2 && !ec;
            },
            60))
            << readFile(dir.path() / "killed.log");
        app.killNow();
    }
    EXPECT_FALSE(fs::exists(dir.path() / "data" / FOLDER / "files.txt"));

    const ProgramRun again = run("again", TAP_AND_ACCEPT + "wait-log \"storing version\" 30\nwait 1\nquit\n");
    ASSERT_EQ(again.status, 0) << again.output;
    const std::vector<Served> gets = archiveGets(nginx.accessLog());
    ASSERT_EQ(gets.size(), 2u) << nginx.accessLog();
    EXPECT_EQ(gets[1].status, 206);
    // The kill comes once half is on disk, so at most half is left to send.
    EXPECT_LE(static_cast<double>(gets[1].bytes), 0.55 * static_cast<double>(archiveSize()));
    expectTheArchivesFiles(dir.path() / "data" / FOLDER);
}

}  // namespace
}  // namespace wf::test
