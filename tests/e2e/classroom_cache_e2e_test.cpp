// A classroom behind one cache: ten headless instances reach the stand-in through nginx as a
// caching proxy, set as the program's proxy. Each object of the bucket comes from the origin once;
// every later request is answered by the cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "nginx_process.h"
#include "platform/json.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";
// The end of the first Level 1 reader's archive path: nginx passes its ’ on unescaped.
const std::string ARCHIVE_END = "%20Cat.zip";
constexpr int CLASS_SIZE = 10;

// Lines of a log that hold both `request` and `path` (and, for the origin, nothing after the path
// but the status).
long countLines(const std::string& log, const std::string& request, const std::string& path) {
    std::istringstream lines(log);
    long n = 0;
    for (std::string line; std::getline(lines, line);)
        n += line.find(request) != std::string::npos && line.find(path + " ") != std::string::npos;
    return n;
}

// The cache: objects kept for an hour, one fetch from the origin while others wait for it,
// revalidation with the origin's validators, and HEAD answered from the cached GET.
std::string cacheHttpBlock(const fs::path& dir) {
    return "  proxy_cache_path " + (dir / "cache").string() +
           " levels=1:2 keys_zone=bucket:4m inactive=1h use_temp_path=off;\n";
}

std::string cacheServerBlock(const std::string& origin) {
    return "    location / {\n      proxy_pass " + origin + ";\n      proxy_cache bucket;\n" +
           "      proxy_cache_valid 200 1h;\n      proxy_cache_lock on;\n      proxy_cache_lock_timeout "
           "60s;\n" +
           "      proxy_cache_revalidate on;\n    }\n";
}

TEST(ClassroomCache, TenInstancesBehindOneCacheFetchEachObjectFromTheOriginOnce) {
    TempDir dir;
    const fs::path requestLog = dir.path() / "requests.log";
    CloudProcess cloud(dir.path() / "cloud.out",
                       {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0", "--bucket",
                        SAMPLE + "/bucket/Rivadiv", "--request-log", requestLog.string()});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    NginxProcess cache(dir.path() / "nginx", cacheHttpBlock(dir.path() / "nginx"),
                       cacheServerBlock(cloud.url()));
    ASSERT_TRUE(cache.ready()) << cache.errorLog();

    Json settings = Json::parse(settingsFor(cloud.url()));
    settings["proxy"] = "http://127.0.0.1:" + std::to_string(cache.port());
    std::ofstream(dir.path() / "wrenfold.json") << settings.dump(2);
    std::ofstream(dir.path() / "install.txt")
        << "wait-log \"showMenuItems: Level 1\" 30\n"
           "wait-log \"splash: done\" 10\n"
           "tap Home/iconsPanel/grid/content/#0\n"
           "wait-log \"not downloaded,Will you download and unzip\" 10\n"
           "wait 2.5\n"
           "tap Home/Popup/overlay/panel/buttons/ok\n"
           "wait-log \"storing version\" 30\n"
           "wait 1\n"
           "quit\n";
    std::ofstream(dir.path() / "again.txt") << "wait-log \"Covers.zip not modified on server\" 30\n"
                                               "quit\n";
    const auto start = [&](int pupil, const std::string& script) {
        const std::string name = "pupil" + std::to_string(pupil);
        return runProgram("--headless --config " + (dir.path() / "wrenfold.json").string() + " --assets " +
                              SAMPLE + "/assets --data-dir " + (dir.path() / name).string() + " --log " +
                              (dir.path() / (name + "-" + script + ".log")).string() + " --script " +
                              (dir.path() / (script + ".txt")).string(),
                          120);
    };
    std::vector<std::future<ProgramRun>> runs;
    for (int pupil = 0; pupil < CLASS_SIZE; ++pupil)
        runs.push_back(std::async(std::launch::async, start, pupil, "install"));
    for (int pupil = 0; pupil < CLASS_SIZE; ++pupil) {
        const ProgramRun run = runs[pupil].get();
        EXPECT_EQ(run.status, 0) << "pupil " << pupil << ":\n" << run.output;
        EXPECT_TRUE(fs::is_regular_file(dir.path() / ("pupil" + std::to_string(pupil)) /
                                        "Level 1/Sams Cat/files.txt"))
            << pupil;
    }

    const std::string origin = readFile(requestLog);
    const std::string served = cache.accessLog();
    for (const std::string& path :
         std::vector<std::string>{"/Rivadiv/Manifest.json", "/Rivadiv/Covers.zip", ARCHIVE_END}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(countLines(origin, "GET /Rivadiv/", path), 1) << origin;
        EXPECT_EQ(countLines(origin, "HEAD /Rivadiv/", path), 0) << origin;
        // Every pupil asked the cache for it, in the absolute form a proxy is asked in.
        EXPECT_EQ(countLines(served, "\"GET http://127.0.0.1:", path), CLASS_SIZE) << served;
    }

    // The next start asks with the validators of its copies, and the cache says they are current.
    const ProgramRun again = start(0, "again");
    ASSERT_EQ(again.status, 0) << again.output;
    const std::string servedAgain = cache.accessLog();
    EXPECT_EQ(countLines(servedAgain, "\"GET http://127.0.0.1:", "/Rivadiv/Manifest.json HTTP/1.1\" 304"), 1)
        << servedAgain;
    EXPECT_EQ(countLines(servedAgain, "\"HEAD http://127.0.0.1:", "/Rivadiv/Covers.zip HTTP/1.1\" 304"), 1)
        << servedAgain;
    // Nothing of the bucket came from the origin again.
    const std::string originAgain = readFile(requestLog);
    for (const std::string& path :
         {std::string("/Rivadiv/Manifest.json"), std::string("/Rivadiv/Covers.zip")})
        EXPECT_EQ(countLines(originAgain, "/Rivadiv/", path), 1) << originAgain;
}

}  // namespace
}  // namespace wf::test
