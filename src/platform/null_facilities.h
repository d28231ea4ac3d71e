#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/analytics_events.h"
#include "platform/app_facts.h"
#include "platform/background_work.h"
#include "platform/http_client.h"
#include "platform/image_decoder.h"
#include "platform/native_view_bridge.h"
#include "platform/picture_loader.h"
#include "platform/preferences.h"
#include "platform/sound.h"
#include "platform/web_view.h"
#include "platform/zip_reader.h"

// What a run has where it has no adapter of a facility (a test of one screen, a headless run): an
// object of the facility's own interface that does the least a user would expect, so that the
// core never asks whether a facility is there.

namespace wf {

// Every request ends at once as a network error.
class NoHttpClient final : public HttpClient {
  public:
    std::shared_ptr<HttpRequestHandle> send(HttpRequest request) override;
    void poll() override {}
    void abort(HttpRequestHandle&) override {}
    std::size_t activeCount() const override { return 0; }
};

// Every archive fails to open.
class NoZipReader final : public ZipReader {
  public:
    Result<std::unique_ptr<ZipArchive>> openFile(const std::filesystem::path& file) override;
    Result<std::unique_ptr<ZipArchive>> openBytes(std::string bytes) override;
};

// Preferences held for the run only.
class MemoryPreferences final : public Preferences {
  public:
    bool hasKey(const std::string& key) const override;
    std::optional<std::string> getString(const std::string& key) const override;
    std::optional<std::int64_t> getInt(const std::string& key) const override;
    Result<> setString(const std::string& key, const std::string& value) override;
    Result<> setInt(const std::string& key, std::int64_t value) override;
    Result<> deleteKey(const std::string& key) override;
    using Preferences::getInt;
    using Preferences::getString;

  private:
    mutable std::mutex m_guard;  // a write may come from the disk thread
    std::map<std::string, std::variant<std::string, std::int64_t>> m_values;
};

// A desktop program with no name, no version and no way to open a link.
class NoAppFacts final : public AppFacts {
  public:
    std::string identifier() const override { return {}; }
    std::string productName() const override { return {}; }
    std::string versionText() const override { return {}; }
    AppPlatform platform() const override { return AppPlatform::LinuxPlayer; }
    ScreenSize screenSize() const override { return {}; }
    int sleepTimeout() const override { return m_sleepTimeout; }
    void setSleepTimeout(int timeout) override { m_sleepTimeout = timeout; }
    void openUrl(const std::string&) override {}
    std::string escapeUrl(const std::string& text) const override { return formUrlEncode(text); }

  private:
    int m_sleepTimeout = SLEEP_TIMEOUT_SYSTEM_SETTING;
};

// Silent web views: each shows nothing and never reports a page.
class NoWebViews final : public WebViewPlatform {
  public:
    void setWebContentsDebuggingEnabled(bool) override {}
    void setAllowAutoPlay(bool) override {}
    void setAllowInlinePlay(bool) override {}
    bool isWebViewSupported() const override { return true; }
    std::unique_ptr<WebView> create() override;
    // No folder to anchor a URL to: the path is handed back as it came.
    std::string persistentDataUrl(const std::string& relativePath) const override { return relativePath; }
    std::string assetUrl(const std::string& relativePath) const override { return relativePath; }
};

// No native class can be made.
class NoNativeViews final : public NativeViewBridge {
  public:
    std::unique_ptr<NativeObject> create(const std::string&) override { return nullptr; }
};

// Every picture fails to decode.
class NoImageDecoder final : public ImageDecoder {
  public:
    Result<std::shared_ptr<Texture>> decode(std::span<const std::uint8_t> bytes) const override;
    Result<std::shared_ptr<Texture>> decodePremultiplied(std::span<const std::uint8_t> bytes,
                                                         const PictureFit& fit) const override;
};

// No picture ever arrives, so every cover keeps its placeholder.
class NoPictureLoader final : public PictureLoader {
  public:
    void request(std::string, PictureFit) override {}
    std::vector<LoadedPicture> takeFinished() override { return {}; }
};

// No worker: the work and its end run at once, in the frame that asks for it, which scripted
// headless runs want so that their frames do the same thing on every machine.
class InlineBackgroundWork final : public BackgroundWork {
  public:
    void run(JobOwner owner, std::function<void()> work, std::function<void()> done) override;
};

// Silence.
class NoSound final : public SoundPlayer {
  public:
    void playOneShot(const SoundClip&, float) override {}
};

// An event service that never becomes available and drops every event.
class NoAnalytics final : public AnalyticsEvents {
  public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)>) override {}
    std::shared_ptr<AnalyticsApp> defaultApp() override { return nullptr; }
    void logEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
};

// One of each, for a holder of services that must always have every facility.
struct NullFacilities {
    NoHttpClient http;
    NoZipReader zip;
    MemoryPreferences preferences;
    NoAppFacts appFacts;
    NoWebViews webViews;
    NoNativeViews nativeViews;
    NoImageDecoder imageDecoder;
    NoPictureLoader pictureLoader;
    InlineBackgroundWork backgroundWork;
    NoSound sound;
    NoAnalytics analytics;
};

}  // namespace wf
