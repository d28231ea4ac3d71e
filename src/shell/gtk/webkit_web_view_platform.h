#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/web_view.h"

typedef struct _GtkOverlay GtkOverlay;

namespace wf {

// Makes WebKitGTK views inside the window's overlay and answers the process-wide switches.
class WebKitWebViewPlatform : public WebViewPlatform {
public:
    WebKitWebViewPlatform(GtkOverlay* host, std::filesystem::path persistentDataRoot,
                          std::filesystem::path assetsRoot);

    void setWebContentsDebuggingEnabled(bool enabled) override;
    void setAllowAutoPlay(bool allow) override;
    void setAllowInlinePlay(bool allow) override;
    bool isWebViewSupported() const override { return true; }
    std::unique_ptr<WebView> create() override;
    std::string persistentDataUrl(const std::string& relativePath) const override;
    std::string assetUrl(const std::string& relativePath) const override;

    bool webContentsDebugging() const { return m_debugging; }
    bool autoPlay() const { return m_autoPlay; }

private:
    GtkOverlay* m_host;
    std::filesystem::path m_dataRoot;
    std::filesystem::path m_assetsRoot;
    // Switches apply to every view made after they are set, as on the phones.
    bool m_debugging = false;
    bool m_autoPlay = false;
    bool m_inlinePlay = false;
};

// "file://" + the absolute path, the form pages and the HTTP client both read.
std::string fileUrlForPath(const std::filesystem::path& path);

}  // namespace wf
