#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "platform/zip_reader.h"
#include "services/callbacks.h"
#include "services/zip_unpacker.h"

namespace wf {

class Behaviour;
class LoadingOverlay;

// How far an unpacking has come, from 0 to 1.
using UnzipProgressFn = std::function<void(float progress)>;

// Unpacks `archive` into `dest` over the frames that follow, as a routine of `owner` (it dies
// with it): nothing is written in this call; from the next frame on, one batch of entries per frame
// (FRAME_BATCH_SECONDS of real time), `progress` after each batch; in the frame after the
// last entry, `done` with the stored names of the handled entries (skipped ones left out, failed
// ones kept), then `callBack` with the same list. When the unpacking stops early
// (ZipUnpacker::stopReason) `stopped` gets the reason instead of `callBack` getting the list, after
// `done`. Returns the routine's id, 0 when `owner` is not active (nothing runs then).
uint64_t unzipOverFrames(Behaviour& owner, std::unique_ptr<ZipArchive> archive, std::string dest,
                         UnzipProgressFn progress, Callback done, ListCallback callBack,
                         TextCallback stopped = nullptr);

// Unpacks every entry into `dest` at once, in this frame; the same list as unzipOverFrames.
std::vector<std::string> unzipAllNow(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                                     ZipUnpacker::EntryLog log = ZipUnpacker::defaultEntryLog);

// Unpacking of an archive a screen holds into a folder, over the frames of `owner` (it stops with
// it), its progress on `overlay`, which is hidden at the end. A value to make where needed.
class UnzipToDestination {
  public:
    UnzipToDestination(Behaviour& owner, ZipReader& zip, Ref<LoadingOverlay> overlay = {});

    // `callBack(fileNames)` in the frame after the last entry (unzipOverFrames). Returns false,
    // logged, when the bytes are no ZIP archive; nothing is started then.
    bool fromStream(std::istream& dataStream, const std::string& dest, ListCallback callBack) const;
    void fromArchive(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                     ListCallback callBack) const;

  private:
    Behaviour* m_owner;
    ZipReader* m_zip;
    Ref<LoadingOverlay> m_overlay;
};

}  // namespace wf
