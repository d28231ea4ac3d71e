/*
 * Routes each request one of three ways: a local path becomes a sliced file read, a network URL
 * goes straight to the loaded client, and without a client it waits in m_waiting. Everything else
 * moves only in poll, which starts the load, takes its result, hands over or fails the waiting
 * requests, steps the file reads and then polls the client. A failed load is kept in m_loadError
 * and is not tried again, so later network requests fail at the next poll.
 */
#include "platform/module_http_client.h"

#include <algorithm>
#include <chrono>

#include "engine/log.h"

namespace wf {

namespace {

// May run on a loading thread, so it works only on the copies std::async made of its arguments.
// The SharedModule ends with this call but does not unload the library, so the client's code stays
// mapped.
Result<std::unique_ptr<LoadableHttpClient>> loadClient(const std::filesystem::path& file,
                                                       const CurlHttpClientOptions& options) {
    const Result<SharedModule> module = SharedModule::open(file);
    if (!module)
        return module.failure();
    const Result<void*> entry = module->symbol(MAKE_LOADABLE_HTTP_CLIENT);
    if (!entry)
        return entry.failure();
    return std::unique_ptr<LoadableHttpClient>(reinterpret_cast<MakeLoadableHttpClient>(*entry)(options));
}

}  // namespace

ModuleHttpClient::ModuleHttpClient(std::filesystem::path module, CurlHttpClientOptions options,
                                   Loading loading)
    : m_module(std::move(module)), m_options(std::move(options)), m_loadingWay(loading) {}

ModuleHttpClient::~ModuleHttpClient() {
    // Whoever still waits on a request must not wait forever.
    for (const auto& handle : m_waiting)
        handle->finish(HttpOutcome::NetworkError, 0, "Request aborted");
    for (const auto& read : m_fileReads)
        read->abort();
    // Goes before the remaining members; a load still running is then waited for when m_loading is
    // destroyed.
    m_client.reset();
}

std::shared_ptr<HttpRequestHandle> ModuleHttpClient::send(HttpRequest request) {
    auto handle = std::make_shared<HttpRequestHandle>(std::move(request));
    if (auto path = localPathOf(handle->request().url)) {
        m_fileReads.push_back(std::make_unique<LocalFileRead>(handle, *path));
    } else if (m_client) {
        m_client->start(handle);
    } else {
        m_waiting.push_back(handle);
    }
    return handle;
}

void ModuleHttpClient::takeLoadedClient() {
    // get() leaves the future invalid, so a later poll does not take the same result twice.
    Result<std::unique_ptr<LoadableHttpClient>> loaded = m_loading.get();
    if (!loaded) {
        m_loadError = loaded.error();
        Log::error("HTTP: " + m_loadError);
        return;
    }
    m_client = std::move(*loaded);
    Log::info("HTTP: loaded " + m_module.string());
}

// With BesideTheFrames, the first poll that finds a waiting request only sets m_loadingDue and the
// second launches the thread. With InThePoll, the deferred future is run by that same poll.
void ModuleHttpClient::startLoading() {
    if (m_loadingWay == Loading::InThePoll) {
        m_loading = std::async(std::launch::deferred, loadClient, m_module, m_options);
    } else if (!m_loadingDue) {
        // A poll later: not beside the drawing of the frame that sent the request, which at a
        // start is the first frame, where the renderer sets itself up.
        m_loadingDue = true;
    } else {
        m_loading = std::async(std::launch::async, loadClient, m_module, m_options);
    }
}

void ModuleHttpClient::poll() {
    if (!m_waiting.empty() && !m_client && !m_loading.valid() && m_loadError.empty())
        startLoading();
    // A deferred loading runs here, in get().
    if (m_loading.valid() && m_loading.wait_for(std::chrono::seconds(0)) != std::future_status::timeout)
        takeLoadedClient();
    if (m_client || !m_loadError.empty()) {
        // The list is emptied first, so a send made during the loop would join the new list and
        // not disturb the iteration.
        for (const auto& handle : std::exchange(m_waiting, {})) {
            if (m_client)
                m_client->start(handle);
            else
                handle->finish(HttpOutcome::NetworkError, 0, m_loadError);
        }
    }
    std::erase_if(m_fileReads, [this](const std::unique_ptr<LocalFileRead>& read) {
        // The budget is per read: three open files may take up to three times bodyBytesPerPoll in
        // one poll.
        return read->step(m_options.bodyBytesPerPoll);
    });
    if (m_client)
        m_client->poll();
}

void ModuleHttpClient::abort(HttpRequestHandle& handle) {
    const auto waiting =
        std::ranges::find_if(m_waiting, [&handle](const auto& h) { return h.get() == &handle; });
    if (waiting != m_waiting.end()) {
        // Finished before the erase, since the list may hold the last reference to the handle.
        handle.finish(HttpOutcome::NetworkError, 0, "Request aborted");
        m_waiting.erase(waiting);
        return;
    }
    const auto read =
        std::ranges::find_if(m_fileReads, [&handle](const auto& r) { return r->handle().get() == &handle; });
    if (read != m_fileReads.end()) {
        (*read)->abort();
        m_fileReads.erase(read);
        return;
    }
    if (m_client)
        m_client->abort(handle);
}

std::size_t ModuleHttpClient::activeCount() const {
    return m_waiting.size() + m_fileReads.size() + (m_client ? m_client->activeCount() : 0);
}

}  // namespace wf
