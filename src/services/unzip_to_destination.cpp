#include "services/unzip_to_destination.h"

#include <istream>
#include <iterator>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/time.h"
#include "services/loading_overlay.h"

namespace wf {

namespace {

Routine unpackBatches(const Time& time, std::unique_ptr<ZipUnpacker> unpacker, UnzipProgressFn progress,
                      Callback done, ListCallback callBack, TextCallback stopped) {
    co_await nextFrame();
    while (!unpacker->step(time)) {
        if (progress) {
            progress(unpacker->progress());
        }
        co_await nextFrame();
    }
    if (done) {
        done();
    }
    if (!unpacker->stopReason().empty()) {
        if (stopped) {
            stopped(unpacker->stopReason());
        }
        co_return;
    }
    const std::vector<std::string> fileNames = unpacker->takeFileNames();
    if (callBack) {
        callBack(fileNames);
    }
}

}  // namespace

uint64_t unzipOverFrames(Behaviour& owner, std::unique_ptr<ZipArchive> archive, std::string dest,
                         UnzipProgressFn progress, Callback done, ListCallback callBack,
                         TextCallback stopped) {
    auto unpacker = std::make_unique<ZipUnpacker>(std::move(archive), std::move(dest));
    return owner.startRoutine(unpackBatches(owner.time(), std::move(unpacker), std::move(progress),
                                            std::move(done), std::move(callBack), std::move(stopped)));
}

std::vector<std::string> unzipAllNow(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                                     ZipUnpacker::EntryLog log) {
    ZipUnpacker unpacker(std::move(archive), dest, std::move(log));
    unpacker.runToEnd();
    return unpacker.takeFileNames();
}

UnzipToDestination::UnzipToDestination(Behaviour& owner, ZipReader& zip, Ref<LoadingOverlay> overlay)
    : m_owner(&owner), m_zip(&zip), m_overlay(std::move(overlay)) {}

bool UnzipToDestination::fromStream(std::istream& dataStream, const std::string& dest,
                                    ListCallback callBack) const {
    std::string bytes{std::istreambuf_iterator<char>(dataStream), std::istreambuf_iterator<char>()};
    Result<std::unique_ptr<ZipArchive>> opened = m_zip->openBytes(std::move(bytes));
    if (!opened) {
        Log::error("UnZipToDestination: " + opened.error());
        return false;
    }
    fromArchive(std::move(*opened), dest, std::move(callBack));
    return true;
}

void UnzipToDestination::fromArchive(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                                     ListCallback callBack) const {
    unzipOverFrames(
        *m_owner, std::move(archive), dest,
        [overlay = m_overlay](float progress) {
            if (LoadingOverlay* o = overlay.get())
                o->show(progress);
        },
        [overlay = m_overlay] {
            if (LoadingOverlay* o = overlay.get())
                o->hide();
        },
        std::move(callBack));
}

}  // namespace wf
