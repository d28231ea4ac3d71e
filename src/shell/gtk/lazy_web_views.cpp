/*
 * Stands in for the web views module and forwards to it once it is loaded. views() makes the
 * single loading attempt, and warmUp() spreads the same work over several calls. Settings made
 * earlier are remembered and applied at load, while calls about an open view never cause loading.
 */
#include "shell/gtk/lazy_web_views.h"

#include <chrono>

#include "engine/log.h"
#include "shell/web/file_uri.h"

namespace wf {

namespace {

constexpr const char* NO_VIEW_OPEN = "no web view is open";

}  // namespace

LazyWebViews::LazyWebViews(std::filesystem::path module, DesktopWebViewsSetup setup)
    : m_module(std::move(module)), m_setup(std::move(setup)) {}

DesktopWebViews* LazyWebViews::views() const {
    if (m_triedLoading)
        return m_views.get();
    // Set before the attempt, so a failure is final too: later calls return null without trying or
    // logging again.
    m_triedLoading = true;
    // After warmUp() has begun, get() blocks until its thread is done and empties the future;
    // otherwise the module opens here, on the caller's thread.
    const Result<SharedModule> module = m_opening.valid() ? m_opening.get() : SharedModule::open(m_module);
    // A failed open is passed on as the entry's failure, so both kinds of failure share the log
    // line below.
    const Result<void*> entry =
        module ? module->symbol(MAKE_DESKTOP_WEB_VIEWS) : Result<void*>(module.failure());
    if (!entry) {
        Log::error("Web view: " + entry.error());
        return nullptr;
    }
    m_views.reset(reinterpret_cast<MakeDesktopWebViews>(*entry)(m_setup));
    m_views->setWebContentsDebuggingEnabled(m_debugging);
    m_views->setAllowAutoPlay(m_autoPlay);
    m_views->setAllowInlinePlay(m_inlinePlay);
    Log::info("Web view: loaded " + m_module.string());
    return m_views.get();
}

void LazyWebViews::setWebContentsDebuggingEnabled(bool enabled) {
    m_debugging = enabled;
    if (m_views)
        m_views->setWebContentsDebuggingEnabled(enabled);
}

void LazyWebViews::setAllowAutoPlay(bool allow) {
    m_autoPlay = allow;
    if (m_views)
        m_views->setAllowAutoPlay(allow);
}

void LazyWebViews::setAllowInlinePlay(bool allow) {
    m_inlinePlay = allow;
    if (m_views)
        m_views->setAllowInlinePlay(allow);
}

bool LazyWebViews::isWebViewSupported() const {
    DesktopWebViews* loaded = views();
    return loaded && loaded->isWebViewSupported();
}

std::unique_ptr<WebView> LazyWebViews::create() {
    DesktopWebViews* loaded = views();
    return loaded ? loaded->create() : nullptr;
}

bool LazyWebViews::warmUp() {
    // The first call starts the thread and later ones poll without waiting. The call that finds it
    // ready makes the views and still returns false, leaving the module's own steps to the next
    // call. After a failed load the answer is true, as no step is left.
    if (!m_triedLoading) {
        if (!m_opening.valid())
            m_opening =
                std::async(std::launch::async, [file = m_module] { return SharedModule::open(file); });
        else if (m_opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            views();
        return false;
    }
    return m_views ? m_views->warmUp() : true;
}

std::string LazyWebViews::persistentDataUrl(const std::string& relativePath) const {
    // Built from the setup's folder alone, so asking for a URL does not load the module.
    return pageUrlForPath(m_setup.persistentDataRoot / relativePath);
}

std::string LazyWebViews::assetUrl(const std::string& relativePath) const {
    return pageUrlForPath(m_setup.assetsRoot / relativePath);
}

void LazyWebViews::refreshFrames() {
    if (m_views)
        m_views->refreshFrames();
}

Result<> LazyWebViews::deliverMessageUrl(const std::string& url) {
    return m_views ? m_views->deliverMessageUrl(url) : Error{NO_VIEW_OPEN};
}

Result<> LazyWebViews::clickInOpenView(const std::string& selector) {
    return m_views ? m_views->clickInOpenView(selector) : Error{NO_VIEW_OPEN};
}

Result<> LazyWebViews::backInOpenView() {
    return m_views ? m_views->backInOpenView() : Error{NO_VIEW_OPEN};
}

}  // namespace wf
