#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <source_location>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../platform/clocked_zip_reader.h"
#include "../platform/guarded_wait.h"
#include "../platform/temp_dir.h"
#include "../platform/test_server.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/curl_http_client.h"
#include "platform/libzip_reader.h"
#include "platform/poll_hooks.h"
#include "services/base_utils_mono.h"
#include "services/loading_overlay.h"
#include "services/popup_dialog.h"

namespace wf::webtest {

using test::ClockedZipReader;
using test::readFile;
using test::TestServer;
using test::writeFile;

// A screen with nothing but the base behaviour.
class WebHost : public Cloneable<WebHost, BaseUtilsMono> {};

// Records every push to an overlay with the frame it came in.
class OverlayProbe : public Cloneable<OverlayProbe, LoadingOverlay> {
  public:
    struct Call {
        int64_t frame;
        bool shown;  // false for hide
        float progress;
    };
    std::vector<Call> calls;
    void show(float progress) override { calls.push_back({time().frameCount(), true, progress}); }
    void hide() override { calls.push_back({time().frameCount(), false, 0}); }
    bool endedHidden() const { return !calls.empty() && !calls.back().shown; }
};

// Records what the network half asks of the popup; a test presses OK by running `onOk`.
class PopupProbe : public Cloneable<PopupProbe, PopupDialog> {
  public:
    struct Shown {
        std::string title, body, okTxt, cancelTxt;
        Callback onOk, onCancel;
    };
    std::vector<Shown> shown;
    void show(const std::string& titleTxt, const std::string& bodyTxt, Callback onOk,
              const std::string& okTxt, Callback onCancel, const std::string& cancelTxt) override {
        shown.push_back({titleTxt, bodyTxt, okTxt, cancelTxt, std::move(onOk), std::move(onCancel)});
    }
};

// A loopback address where nothing listens: a port the system gave out and took back.
inline std::string refusedUrl(const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback port");
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + path;
}

struct ZipItem {
    std::string name;
    std::string content;  // ignored for names ending in "/"
};

// Writes a ZIP archive with the entries in this order, names stored exactly as given.
inline std::string zipBytes(const std::vector<ZipItem>& items) {
    if (items.empty()) {
        // libzip writes nothing for an archive without entries; this is the bare end record.
        return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_source_keep(out);
    for (const ZipItem& item : items) {
        if (!item.name.empty() && item.name.back() == '/') {
            zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* data = zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
            zip_file_add(archive, item.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        }
    }
    zip_close(archive);
    zip_stat_t stat;
    zip_source_stat(out, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(out);
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

// Moves the clock on by `perPiece` for every piece an extraction writes, so the unpacker's frame
// budget runs out inside one large entry.
class PieceClockedArchive final : public ZipArchive {
  public:
    // `pieces` counts the pieces written; it outlives the archive, which goes when unpacking ends.
    PieceClockedArchive(std::unique_ptr<ZipArchive> inner, ManualClock& clock, double perPiece, int& pieces)
        : m_inner(std::move(inner)), m_clock(clock), m_perPiece(perPiece), m_pieces(pieces) {}
    const std::vector<ZipEntry>& entries() const override { return m_inner->entries(); }
    std::uint64_t byteSize() const override { return m_inner->byteSize(); }
    Result<std::filesystem::path> extract(std::size_t index, const std::filesystem::path& folder) override {
        return m_inner->extract(index, folder);
    }
    std::unique_ptr<ZipEntryExtraction> beginExtract(std::size_t index,
                                                     const std::filesystem::path& folder) override {
        struct Clocked final : ZipEntryExtraction {
            std::unique_ptr<ZipEntryExtraction> inner;
            ManualClock* clock;
            double perPiece;
            int* pieces;
            bool step() override {
                // Asking whether the sync has ended writes no piece.
                if (!inner->syncing()) {
                    clock->advance(perPiece);
                    ++*pieces;
                }
                return inner->step();
            }
            bool syncing() const override { return inner->syncing(); }
            void waitForSync(double seconds) override { inner->waitForSync(seconds); }
            const Result<std::filesystem::path>& result() const override { return inner->result(); }
        };
        auto clocked = std::make_unique<Clocked>();
        clocked->inner = m_inner->beginExtract(index, folder);
        clocked->clock = &m_clock;
        clocked->perPiece = m_perPiece;
        clocked->pieces = &m_pieces;
        return clocked;
    }

  private:
    std::unique_ptr<ZipArchive> m_inner;
    ManualClock& m_clock;
    double m_perPiece;
    int& m_pieces;
};

// An engine on a manual clock with the real curl client polled at step 4 of every frame, the
// real libzip reader, one host screen and a fresh folder.
class WebTest : public ::testing::Test {
  protected:
    static constexpr double FRAME_DT = 1.0 / 60.0;

    WebTest()
        : clock(std::make_shared<ManualClock>(100.0)),
          engine(clock, 7),
          http(std::make_shared<CurlHttpClient>()),
          zip(std::make_shared<LibzipReader>()) {
        attachPollHooks(engine, http.get());
        hostObj = engine.createObject("host");
        host = hostObj->addComponent<WebHost>();
        host->setWebServices(*http, *zip);
    }
    ~WebTest() override { server.stop(); }
    // Before any fixture member goes: a derived fixture's routes read its own members, which are
    // gone by the time this base's destructor runs.
    void TearDown() override { server.stop(); }

    OverlayProbe* makeOverlay(const std::string& name) {
        return engine.createObject(name)->addComponent<OverlayProbe>();
    }

    // Ticks frames until `done` holds; a guard fails a hang instead of waiting forever. Returns
    // the number of frames ticked.
    int frameUntil(const std::function<bool()>& done, std::chrono::seconds guard = std::chrono::seconds(20),
                   std::source_location where = std::source_location::current()) {
        int frames = 0;
        const auto result = test::waitFor(
            {}, done,
            [&] {
                engine.tick(FRAME_DT);
                ++frames;
                if (!done())
                    http->waitForActivity(std::chrono::milliseconds(2));
            },
            std::chrono::duration<double>(guard).count(), where);
        if (!result)
            ADD_FAILURE() << result.message() << ", after " << frames << " frames";
        return frames;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(FRAME_DT);
    }
    std::size_t stepCount() const { return host->stepFns ? host->stepFns->size() : 0; }

    ScopedMemoryLog log;
    std::shared_ptr<ManualClock> clock;
    Engine engine;
    std::shared_ptr<CurlHttpClient> http;
    std::shared_ptr<LibzipReader> zip;
    GameObject* hostObj = nullptr;
    WebHost* host = nullptr;
    test::TempDir temp;
    const std::filesystem::path dir = temp.path();
    TestServer server;
};

}  // namespace wf::webtest
