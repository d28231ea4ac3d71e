/*
 * Reads and decodes picture files on worker threads and gathers the results for the main thread.
 * request() queues a load() whose result travels in a shared LoadedPicture; the hand-back moves it
 * to m_finished, which takeFinished() empties. Workers touch only the shared picture, so
 * m_finished has no lock and takeFinished() belongs on the main thread too.
 */
#include "platform/thread_pool_picture_loader.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "platform/image_decoder.h"

namespace wf {

namespace {

// A failed open or decode is told in error; path is filled either way, so the receiver knows which
// file it was.
LoadedPicture load(const ImageDecoder& decoder, std::string path, const PictureFit& fit) {
    LoadedPicture picture;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        picture.error = "cannot be read";
    } else {
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        Result<std::shared_ptr<Texture>> decoded = decoder.decodePremultiplied(bytes, fit);
        if (decoded)
            picture.texture = std::move(*decoded);
        else
            picture.error = decoded.error();
    }
    picture.path = std::move(path);
    return picture;
}

}  // namespace

ThreadPoolPictureLoader::ThreadPoolPictureLoader(const ImageDecoder& decoder, int threads, HandBack& handBack)
    : m_decoder(decoder), m_workers(threads, handBack, "wf-pictures") {}

void ThreadPoolPictureLoader::request(std::string path, PictureFit fit) {
    // The worker fills the picture; the hand-back, on the main thread, moves it to m_finished.
    auto picture = std::make_shared<LoadedPicture>();
    m_workers.run(
        m_lifetime,
        [picture, path = std::move(path), fit, &decoder = m_decoder]() mutable {
            *picture = load(decoder, std::move(path), fit);
        },
        [this, picture] { m_finished.push_back(std::move(*picture)); });
}

std::vector<LoadedPicture> ThreadPoolPictureLoader::takeFinished() {
    // Leaves an empty list behind, so each picture is handed out once.
    return std::exchange(m_finished, {});
}

}  // namespace wf
