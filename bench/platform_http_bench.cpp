// Loopback download of 50 MB through the HTTP adapter (multi interface, polled until done, body
// streamed through the atomic writer), against an in-process libcurl easy transfer of the same URL
// from the same server, in interleaved pairs.
//
// Both sides do the same durable work, because that is what a download costs the app: the body
// goes to a temporary file beside the target, which is synced, renamed onto the target, and the
// folder synced. The reference does it with plain system calls, as a program without our writer
// would, and uses the adapter's receive buffer, so that the pair compares the adapter with
// libcurl itself rather than with libcurl's default buffer. Neither side replaces an old target
// (freeing its blocks would be timed on one side only), and each side's timing covers its own
// set-up and clean-up.
//
// The sync of 50 MB to disk takes most of the disk pair's time and varies with whatever else the
// machine writes, so the same pair also runs in a memory-backed folder, where syncing costs
// nothing: that row shows what the transfer and the write path cost alone, still through the
// adapter's real code.
#include <curl/curl.h>
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "paired.h"
#include "platform/curl_http_client.h"
#include "platform/poll_hooks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t SIZE = 50u << 20;
// The disk side varies with whatever else the machine writes; enough pairs keep the median steady.
constexpr int PAIRS = 15;

size_t toDescriptor(char* data, size_t size, size_t count, void* user) {
    const int fd = *static_cast<int*>(user);
    for (size_t left = size * count; left > 0;) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0)
            return 0;
        data += n;
        left -= static_cast<size_t>(n);
    }
    return size * count;
}

bool syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// One download through the adapter, polled as fast as its socket allows.
bool adapterDownload(const std::string& url, const fs::path& target) {
    wf::CurlHttpClient client;
    wf::HttpRequest request = wf::HttpRequest::get(url);
    request.bodyFile = target.string();
    const auto handle = client.send(request);
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    for (;;) {
        pollWithoutFrames(client);
        // Checked before waiting: with nothing left in flight the wait would sleep its whole time.
        if (handle->done() || Clock::now() > deadline)
            break;
        client.waitForActivity(std::chrono::milliseconds(5));
    }
    return handle->done() && handle->outcome() == wf::HttpOutcome::Success && fs::file_size(target) == SIZE;
}

// The same download as a plain program would make it durable.
bool easyDownload(const std::string& url, const fs::path& target) {
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".part");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, wf::CurlHttpClient::RECEIVE_BUFFER_BYTES);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &toDescriptor);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &fd);
    const bool transferred = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_cleanup(easy);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    const bool renamed = ::rename(temp.c_str(), target.c_str()) == 0;
    const bool folderSynced = syncPath(target.parent_path(), O_RDONLY | O_DIRECTORY);
    return transferred && synced && renamed && folderSynced && fs::file_size(target) == SIZE;
}

// Interleaved pairs in `dir`; `failures` counts downloads that did not deliver the whole body.
wf::bench::Ratio downloadPairs(const std::string& url, const fs::path& dir, int& failures) {
    fs::create_directories(dir);
    const fs::path adapterTarget = dir / "adapter.zip";
    const fs::path easyTarget = dir / "easy.zip";
    const auto ratio = wf::bench::paired(
        PAIRS,
        [&] {
            fs::remove(adapterTarget);
            return wf::bench::timed([&] { failures += adapterDownload(url, adapterTarget) ? 0 : 1; });
        },
        [&] {
            fs::remove(easyTarget);
            return wf::bench::timed([&] { failures += easyDownload(url, easyTarget) ? 0 : 1; });
        });
    fs::remove_all(dir);
    return ratio;
}

}  // namespace

int main() {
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
    const std::string folder = "wf-http-bench-" + std::to_string(port);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const std::string reference = "in-process libcurl easy transfer to a temporary file, synced and renamed";
    int failures = 0;
    const auto onDisk = downloadPairs(url, fs::temp_directory_path() / folder, failures);
    wf::bench::row("50 MB download over loopback, to disk", reference, onDisk, "<= 1.1x");
    if (const fs::path memory = "/dev/shm"; fs::is_directory(memory)) {
        const auto inMemory = downloadPairs(url, memory / folder, failures);
        wf::bench::row("50 MB download over loopback, memory-backed folder (transfer and writes only)",
                       reference, inMemory, "<= 1.1x");
    } else {
        std::printf("http: no memory-backed folder at /dev/shm; the transfer-only pair is left out\n");
    }

    server.stop();
    serverThread.join();
    curl_global_cleanup();
    if (failures != 0) {
        std::printf("http: %d downloads failed\n", failures);
        return 1;
    }
    return 0;
}
