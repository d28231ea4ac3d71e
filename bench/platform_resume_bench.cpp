// A reader download broken off part-way and resumed: the bytes the resumed request transfers
// (its reply's headers and body, as the app's HTTP client receives them) against the bytes the
// archive still lacked. The download is cut at a different point in each pair, through the
// stand-in's cut fault, and resumed with the Range / If-Range headers the partial record gives.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "cloud/cloud_server.h"
#include "paired.h"
#include "platform/curl_http_client.h"
#include "platform/poll_hooks.h"
#include "services/partial_download.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t ARCHIVE_BYTES = 5u << 20;
constexpr int PAIRS = 9;

std::shared_ptr<wf::HttpRequestHandle> run(wf::CurlHttpClient& client, wf::HttpRequest request) {
    auto handle = client.send(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!handle->done() && std::chrono::steady_clock::now() < deadline) {
        pollWithoutFrames(client);
        client.waitForActivity(5ms);
    }
    return handle;
}

// What arrived of the reply: the status line, each header line, and the body.
double bytesOnTheWire(const wf::HttpRequestHandle& reply) {
    double bytes = static_cast<double>(reply.bytesReceived()) + 20;
    for (const auto& [name, value] : reply.responseHeaders())
        bytes += static_cast<double>(name.size() + value.size() + 4);
    return bytes;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("wf-resume-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bucket/Level 1");
    std::string archive(ARCHIVE_BYTES, '\0');
    std::mt19937 random(7);
    for (char& c : archive)
        c = static_cast<char>(random());
    {
        std::FILE* out = std::fopen((dir / "bucket/Level 1/Long.zip").c_str(), "wb");
        std::fwrite(archive.data(), 1, archive.size(), out);
        std::fclose(out);
    }
    wf::CloudConfig config;
    config.port = 0;
    config.bucketDir = (dir / "bucket").string();
    wf::CloudServer server(config);
    if (auto started = server.start(); !started) {
        std::fprintf(stderr, "platform_resume_bench: %s\n", started.error().c_str());
        return 1;
    }
    wf::CurlHttpClient client;
    const std::string url = server.bucketUrl() + "/Level%201/Long.zip";
    const std::string target = (dir / "reader/readerArchive.zip").string();
    const wf::PartialDownload wanted{"Level 1/Long", url, "1", {}, {}, 0};

    int pair = 0;
    double remaining = 0;
    bool ok = true;
    const wf::bench::Ratio ratio = wf::bench::paired(
        PAIRS,
        [&] {
            // Cut somewhere between a tenth and nine tenths of the archive.
            const std::size_t cut =
                ARCHIVE_BYTES / 10 + (ARCHIVE_BYTES * 8 / 10) * static_cast<std::size_t>(pair++) / PAIRS;
            server.setFaults(
                {std::move(wf::parseFaultRule("*.zip;cut=" + std::to_string(cut) + ";times=1")).value()});
            wf::HttpRequest first = wf::HttpRequest::get(url);
            first.bodyFile = target;
            first.resumable = true;
            auto broken = run(client, first);
            wf::recordPartial(target, wanted, *broken, 0);
            remaining = static_cast<double>(ARCHIVE_BYTES - wf::keptBytes(target));

            wf::HttpRequest rest = first;
            rest.headers = wf::resumeHeaders(target, wanted);
            auto resumed = run(client, rest);
            ok = ok && resumed->statusCode() == 206 && fs::file_size(target) == ARCHIVE_BYTES;
            const double transferred = bytesOnTheWire(*resumed);
            wf::dropPartial(target);
            fs::remove(target);
            return transferred;
        },
        [&] { return remaining; });
    server.stop();
    fs::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "platform_resume_bench: a resumed download did not complete the archive\n");
        return 1;
    }
    wf::bench::row("resumed 5 MB download: bytes transferred", "the archive's remaining bytes", ratio,
                   "<= 1.05x");
    return 0;
}
