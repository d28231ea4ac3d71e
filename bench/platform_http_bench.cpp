// Loopback download of 50 MB through the HTTP adapter (multi interface, polled as the frame loop
// polls it, body streamed to a file that is synced and renamed into place), against an in-process
// libcurl easy transfer of the same URL from the same server into a file, in interleaved pairs.
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "paired.h"
#include "platform/curl_http_client.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t toFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

}  // namespace

int main() {
    constexpr std::size_t SIZE = 50u << 20;
    constexpr int PAIRS = 9;
    std::string payload(SIZE, '\0');
    for (std::size_t i = 0; i < SIZE; ++i)
        payload[i] = static_cast<char>((i * 131) >> 7);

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
    curl_global_init(CURL_GLOBAL_DEFAULT);

    int failures = 0;
    const auto ratio = wf::bench::paired(
        PAIRS,
        [&] {
            std::filesystem::remove(dir / "adapter.zip");
            wf::CurlHttpClient client;
            wf::HttpRequest request = wf::HttpRequest::get(url);
            request.bodyFile = (dir / "adapter.zip").string();
            return wf::bench::timed([&] {
                auto handle = client.send(request);
                const auto deadline = Clock::now() + std::chrono::seconds(120);
                while (!handle->done() && Clock::now() < deadline) {
                    client.poll();
                    client.waitForActivity(std::chrono::milliseconds(5));
                }
                if (!handle->done() || handle->outcome() != wf::HttpOutcome::Success ||
                    std::filesystem::file_size(dir / "adapter.zip") != SIZE)
                    ++failures;
            });
        },
        [&] {
            return wf::bench::timed([&] {
                std::FILE* file = std::fopen((dir / "easy.zip").c_str(), "wb");
                CURL* easy = curl_easy_init();
                curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &toFile);
                curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
                if (curl_easy_perform(easy) != CURLE_OK)
                    ++failures;
                curl_easy_cleanup(easy);
                std::fclose(file);
                if (std::filesystem::file_size(dir / "easy.zip") != SIZE)
                    ++failures;
            });
        });
    server.stop();
    serverThread.join();
    std::filesystem::remove_all(dir);
    curl_global_cleanup();
    wf::bench::row("50 MB download over loopback", "in-process libcurl easy transfer to a file", ratio,
                   "<= 1.1x");
    if (failures != 0) {
        std::printf("http: %d downloads failed\n", failures);
        return 1;
    }
    return 0;
}
