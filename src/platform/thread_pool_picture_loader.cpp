#include "platform/thread_pool_picture_loader.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/image_decoder.h"

namespace wf {

namespace {

LoadedPicture load(const ImageDecoder& decoder, std::string path) {
    LoadedPicture picture;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        picture.error = "cannot be read";
    } else {
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        Result<std::shared_ptr<Texture>> decoded = decoder.decodePremultiplied(bytes);
        if (decoded)
            picture.texture = std::move(*decoded);
        else
            picture.error = decoded.error();
    }
    picture.path = std::move(path);
    return picture;
}

}  // namespace

ThreadPoolPictureLoader::ThreadPoolPictureLoader(const ImageDecoder& decoder, int threads)
    : m_decoder(decoder) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

ThreadPoolPictureLoader::~ThreadPoolPictureLoader() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void ThreadPoolPictureLoader::request(std::string path) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(path));
    }
    m_wake.notify_one();
}

std::vector<LoadedPicture> ThreadPoolPictureLoader::takeFinished() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, {});
}

bool ThreadPoolPictureLoader::waitUntilIdle(std::chrono::milliseconds guard) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, guard, [this] { return m_queue.empty() && m_busy == 0; });
}

void ThreadPoolPictureLoader::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        std::string path = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        lock.unlock();
        LoadedPicture picture = load(m_decoder, std::move(path));
        lock.lock();
        m_finished.push_back(std::move(picture));
        --m_busy;
        m_idle.notify_all();
    }
}

}  // namespace wf
