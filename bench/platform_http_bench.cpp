// Loopback download of 50 MB through the HTTP adapter, against `curl -o` fetching the same URL
// from the same in-process server in the same run. Prints the ratio of the best times.
#include "platform/curl_http_client.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    constexpr std::size_t SIZE = 50u << 20;
    constexpr int RUNS = 5;
    std::string payload(SIZE, '\0');
    for (std::size_t i = 0; i < SIZE; ++i) {
        payload[i] = static_cast<char>((i * 131) >> 7);
    }

    httplib::Server server;
    server.Get("/big.zip", [&payload](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(payload.size(), "application/zip",
                                 [&payload](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(payload.data() + offset, std::min<size_t>(length, 1 << 20));
                                     return true;
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot bind a loopback port\n");
        return 1;
    }
    std::thread serverThread([&server] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.zip";
    const auto dir = std::filesystem::temp_directory_path() / ("wf-http-bench-" + std::to_string(port));
    std::filesystem::create_directories(dir);

    double bestAdapter = 1e9;
    double bestCurl = 1e9;
    int failures = 0;
    for (int run = 0; run < RUNS; ++run) {
        {
            wf::CurlHttpClient client;
            wf::HttpRequest request = wf::HttpRequest::get(url);
            request.bodyFile = (dir / "adapter.zip").string();
            const auto start = Clock::now();
            auto handle = client.send(request);
            const auto deadline = start + std::chrono::seconds(120);
            while (!handle->done() && Clock::now() < deadline) {
                client.poll();
                client.waitForActivity(std::chrono::milliseconds(5));
            }
            const double elapsed = seconds(Clock::now() - start);
            if (!handle->done() || handle->outcome() != wf::HttpOutcome::Success ||
                std::filesystem::file_size(dir / "adapter.zip") != SIZE) {
                ++failures;
            }
            bestAdapter = std::min(bestAdapter, elapsed);
        }
        {
            const std::string command = "curl -s -o '" + (dir / "curl.zip").string() + "' '" + url + "'";
            const auto start = Clock::now();
            const int rc = std::system(command.c_str());
            const double elapsed = seconds(Clock::now() - start);
            if (rc != 0 || std::filesystem::file_size(dir / "curl.zip") != SIZE) {
                ++failures;
            }
            bestCurl = std::min(bestCurl, elapsed);
        }
    }
    server.stop();
    serverThread.join();
    std::filesystem::remove_all(dir);

    std::printf("http: 50 MB loopback, best of %d: adapter %.3f s, curl -o %.3f s\n", RUNS, bestAdapter,
                bestCurl);
    std::printf("http: adapter / curl -o = %.2fx\n", bestAdapter / bestCurl);
    if (failures != 0) {
        std::printf("http: %d downloads failed\n", failures);
        return 1;
    }
    return 0;
}
