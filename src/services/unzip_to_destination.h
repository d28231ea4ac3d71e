#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "engine/ref.h"
#include "platform/zip_reader.h"
#include "services/callbacks.h"
#include "services/unpack_limits.h"

namespace wf {

class Behaviour;
class LoadingOverlay;

// Unpacking of an archive a screen holds into a folder, through install() (install_plan.h) with no
// record and no list of its own: over the frames of `owner` (it stops with it), one batch of
// entries per frame (FRAME_BATCH_SECONDS of real time), within `limits`, its progress on `overlay`
// after each batch and the overlay hidden at the end. Nothing is written in the call that starts
// it. A value to make where needed.
class UnzipToDestination {
  public:
    UnzipToDestination(Behaviour& owner, ZipReader& zip, UnpackLimits limits,
                       Ref<LoadingOverlay> overlay = {});

    // `callBack(fileNames)` with the stored names of the handled entries (skipped ones left out,
    // failed ones kept) in the frame after the last entry; never when the archive is refused or
    // the unpacking stops early (logged). Returns false, logged, when the bytes are no ZIP archive;
    // nothing is started then.
    bool fromStream(std::istream& dataStream, const std::string& dest, ListCallback callBack) const;
    void fromArchive(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                     ListCallback callBack) const;

  private:
    Behaviour* m_owner;
    ZipReader* m_zip;
    UnpackLimits m_limits;
    Ref<LoadingOverlay> m_overlay;
};

}  // namespace wf
