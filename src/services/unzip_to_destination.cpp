#include "services/unzip_to_destination.h"

#include "engine/behaviour.h"
#include "engine/time.h"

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

}  // namespace wf
