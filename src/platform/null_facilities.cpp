#include "platform/null_facilities.h"

namespace wf {

namespace {

// A view that keeps what it is told and shows nothing.
class SilentWebView final : public WebView {
  public:
    void setAllowFileAccessFromFileURLs(bool) override {}
    void setBouncesEnabled(bool) override {}
    void setBackgroundColor(WebViewColor) override {}
    void setFrame(ScreenRect) override {}
    void setReferenceRect(std::function<std::optional<ScreenRect>()>) override {}
    void load(const std::string&, bool, const std::string&) override {}
    void show(const WebViewTransition&) override {}
    void hide(const WebViewTransition&) override {}
    // The callback is dropped uncalled, so code that waits for a script's answer does not go on.
    void evaluateJavaScript(const std::string&, std::function<void(const std::string&)>) override {}
    bool isClosed() const override { return false; }
    std::string description() const override { return "silent web view"; }
};

}  // namespace

// The handle is already finished when the caller gets it, so no poll is needed to see the failure.
std::shared_ptr<HttpRequestHandle> NoHttpClient::send(HttpRequest request) {
    auto handle = std::make_shared<HttpRequestHandle>(std::move(request));
    handle->finish(HttpOutcome::NetworkError, 0, "No HTTP client");
    return handle;
}

Result<std::unique_ptr<ZipArchive>> NoZipReader::openFile(const std::filesystem::path&) {
    return Error{"No ZIP reader"};
}

Result<std::unique_ptr<ZipArchive>> NoZipReader::openBytes(std::string) {
    return Error{"No ZIP reader"};
}

// True for a value of either kind: after setInt("a", 3), hasKey gives true and getInt gives 3, but
// getString gives nothing, as no kind is converted.
bool MemoryPreferences::hasKey(const std::string& key) const {
    std::lock_guard lock(m_guard);
    return m_values.count(key) > 0;
}

std::optional<std::string> MemoryPreferences::getString(const std::string& key) const {
    std::lock_guard lock(m_guard);
    auto it = m_values.find(key);
    // The kind is checked first because std::get throws on the other one.
    if (it == m_values.end() || !std::holds_alternative<std::string>(it->second))
        return std::nullopt;
    return std::get<std::string>(it->second);
}

std::optional<std::int64_t> MemoryPreferences::getInt(const std::string& key) const {
    std::lock_guard lock(m_guard);
    auto it = m_values.find(key);
    if (it == m_values.end() || !std::holds_alternative<std::int64_t>(it->second))
        return std::nullopt;
    return std::get<std::int64_t>(it->second);
}

Result<> MemoryPreferences::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(m_guard);
    // Replaces the old value even when it was of the other kind.
    m_values[key] = value;
    return {};
}

Result<> MemoryPreferences::setInt(const std::string& key, std::int64_t value) {
    std::lock_guard lock(m_guard);
    m_values[key] = value;
    return {};
}

Result<> MemoryPreferences::deleteKey(const std::string& key) {
    std::lock_guard lock(m_guard);
    // Erasing an absent key does nothing, so that counts as success too.
    m_values.erase(key);
    return {};
}

std::unique_ptr<WebView> NoWebViews::create() {
    return std::make_unique<SilentWebView>();
}

Result<std::shared_ptr<Texture>> NoImageDecoder::decode(std::span<const std::uint8_t>) const {
    return Error{"No image decoder"};
}

Result<std::shared_ptr<Texture>> NoImageDecoder::decodePremultiplied(std::span<const std::uint8_t>,
                                                                     const PictureFit&) const {
    return Error{"No image decoder"};
}

// Both callbacks run before this returns, so the caller must have its state ready beforehand.
// `work` must not be empty, while `done` may be. The owner is asked only after the work, which may
// itself have ended it.
void InlineBackgroundWork::run(JobOwner owner, std::function<void()> work, std::function<void()> done) {
    work();
    if (done && owner.alive())
        done();
}

}  // namespace wf
