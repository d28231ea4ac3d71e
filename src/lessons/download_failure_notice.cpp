/*
 * Shows a download failure at once, or holds the latest one while a page is up until pageClosed
 * sends it through report again.
 */
#include "lessons/download_failure_notice.h"

#include "services/popup_dialog.h"

namespace wf {

void DownloadFailureNotice::report(PopupDialog* popup, std::string why, bool pageUp) {
    if (pageUp) {
        m_pending = std::move(why);
        return;
    }
    m_pending.reset();
    if (popup)
        popup->show("Download failed", why, nullptr, "Ok", nullptr, "");
}

void DownloadFailureNotice::pageClosed(PopupDialog* popup) {
    if (m_pending)
        report(popup, *m_pending, false);
}

}  // namespace wf
