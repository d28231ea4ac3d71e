// The installations the grid starts and removes, and delete mode.

#include "engine/game_object.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "services/gate_purpose.h"

namespace wf {

// The bounce is the grid's; what the tap then does is CoverTaps' decision.
void UIIconsMenu::onMenuThumbnailClick(GameObject* obj) {
    if (!obj)
        return;
    bounceFx(obj, 0, 1, 0.3f, [this, target = Ref<GameObject>(obj)] {
        if (GameObject* o = target.get())
            onMenuThumbnailClick(o, -1);
    });
}

void UIIconsMenu::onMenuThumbnailClick(GameObject* obj, int songId) {
    m_coverTaps.decide(*this, obj, songId);
}

void UIIconsMenu::installReader(const ReaderInstalls::Reader& reader) {
    ReaderInstalls* readers = m_parts.installs.get();
    if (!readers)
        return;
    const std::string id = reader.id();
    const bool wasRunning = readers->state(id).phase == ReaderInstalls::Phase::Downloading;
    readers->start(reader);
    // The tapped icon may show another reader by now (the grid was refilled while the question was
    // up); the status goes to the cell that shows this one, if any.
    if (!wasRunning && readers->state(id).phase == ReaderInstalls::Phase::Downloading)
        if (UIMenuIcon* icon = iconShowingReader(id))
            icon->setStatus(UIMenuIcon::STATUS_ISDOWNLOADING);
}

void UIIconsMenu::removeReader(const std::string& folder, Callback done) {
    removeFilesInDir(folder, std::move(done));
}

void UIIconsMenu::onDeletePressed(GameObject* btnRef) {
    // A child could otherwise remove every reader; leaving delete mode needs no grown-up.
    if (m_exitGate.gatesEveryExit() && !m_deleteMode) {
        guardExit(GATE_FOR_REMOVING, [this, btn = Ref<GameObject>(btnRef)] { toggleDeleteMode(btn.get()); });
        return;
    }
    toggleDeleteMode(btnRef);
}

void UIIconsMenu::toggleDeleteMode(GameObject* btnRef) {
    m_deleteMode = !m_deleteMode;
    showMenuItems(m_shownLevel);
    bounceDeleteButton(btnRef, ++m_deleteBounceRun);
}

void UIIconsMenu::bounceDeleteButton(GameObject* btn, int run) {
    // One bounce every 0.5 s while delete mode lasts; switching it back on starts a new run and
    // ends the old one, so the bounces never pile up.
    bounceFx(btn, 0, 1, 0.5f, [this, target = Ref<GameObject>(btn), run] {
        if (m_deleteMode && run == m_deleteBounceRun)
            if (GameObject* b = target.get())
                bounceDeleteButton(b, run);
    });
}

}  // namespace wf
