/*
 * Keeps a cell's picture in step with two pieces of state: the cover file last asked for and
 * whether the cell is on screen. Naming a file or coming near the viewport asks the shared cache,
 * which answers at once or later through coverReady, with the placeholder shown meanwhile. Leaving
 * the viewport drops the picture but keeps the file name, so coming back can ask again. The badge
 * and song buttons follow a status number, and taps leave through one callback.
 */
#include "home/ui_menu_icon.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "home/cover_cache.h"
#include "services/text_files.h"

namespace wf {

std::shared_ptr<const Texture> UIMenuIcon::placeholderCover() {
    // A soft grey-blue card, two pixels square, stretched over the cover.
    static const std::shared_ptr<const Texture> placeholder = [] {
        auto t = std::make_shared<Texture>();
        t->width = 2;
        t->height = 2;
        for (int i = 0; i < 4; ++i)
            t->rgba.insert(t->rgba.end(), {200, 208, 220, 255});
        return t;
    }();
    return placeholder;
}

void UIMenuIcon::setLabelText(const std::string& txt) {
    if (Text* label = txtLabel.get())
        label->text = txt;
}

void UIMenuIcon::showPlaceholder() {
    // With the name cleared, a late coverReady for the earlier file no longer matches and cannot
    // replace the placeholder.
    m_shownCover.clear();
    showPlaceholderPicture();
}

void UIMenuIcon::showPlaceholderPicture() {
    if (Image* cover = coverImage.get()) {
        cover->texture = placeholderCover();
        // Resets the cut left by an earlier cover, which would not fit the two-pixel texture.
        cover->region = {};
    }
}

// A 600 x 1000 picture gets a region of 600 x 905, a 1024 x 1024 one 637 x 905.
void UIMenuIcon::showPicture(const std::shared_ptr<const Texture>& picture) {
    if (Image* cover = coverImage.get()) {
        cover->texture = picture;
        // The cover region, cut to the picture when a file is smaller than a cover.
        cover->region = {0, 0, static_cast<float>(std::min(COVER_WIDTH, picture->width)),
                         static_cast<float>(std::min(COVER_HEIGHT, picture->height))};
    }
}

void UIMenuIcon::askForCover() {
    // The cell passes itself along so that a picture not yet decoded can be handed to coverReady
    // later.
    std::shared_ptr<const Texture> picture = spritesCache ? spritesCache->show(m_shownCover, this) : nullptr;
    if (picture)
        showPicture(picture);
    else
        showPlaceholderPicture();
}

void UIMenuIcon::setImageFromLocalFile(const std::string& localFileLoc) {
    if (!fileExists(localFileLoc)) {
        Log::warning("Image file not found! : " + localFileLoc);
        showPlaceholder();
        return;
    }
    // Set before asking, because askForCover reads it and coverReady compares against it. Off
    // screen only the name is kept, and setOnScreen asks when the cell comes near.
    m_shownCover = localFileLoc;
    if (m_onScreen)
        askForCover();
    else
        showPlaceholderPicture();
}

namespace {

// A cover path from the catalogue stays inside the covers folder: one that is absolute or climbs
// out would have the screen read any file on the device.
bool coverPathInside(const std::string& cover) {
    const std::filesystem::path p(cover);
    if (cover.empty() || p.is_absolute())
        return false;
    // Compared part by part: "a/../b.png" is refused although it would end up inside, while
    // "a..b.png" passes.
    return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

void UIMenuIcon::setCoverFrom(const std::string& coversDir, const std::string& cover) {
    if (coverPathInside(cover)) {
        setImageFromLocalFile(joinPath(coversDir, cover));
        return;
    }
    Log::warning("Image file not found! : " + joinPath(coversDir, cover));
    showPlaceholder();
}

void UIMenuIcon::setOnScreen(bool onScreen) {
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    if (m_shownCover.empty())
        return;
    if (onScreen)
        askForCover();
    else
        showPlaceholderPicture();
}

void UIMenuIcon::askAgainForCover() {
    if (!m_onScreen || m_shownCover.empty() || !spritesCache)
        return;
    // The picture shown stays until the one asked for is ready (coverReady): no placeholder flashes
    // in between.
    if (std::shared_ptr<const Texture> picture = spritesCache->show(m_shownCover, this))
        showPicture(picture);
}

void UIMenuIcon::coverReady(const std::string& localFileLoc, const std::shared_ptr<const Texture>& picture) {
    // A cell may have been given another cover or scrolled away since it asked, so a late answer
    // is dropped unless both still hold.
    if (picture && m_onScreen && localFileLoc == m_shownCover)
        showPicture(picture);
}

void UIMenuIcon::setStatus(int status) {
    if (Image* badge = iconState.get()) {
        // A status outside the named ones leaves the badge visible with the picture it had before.
        const bool hidden =
            status == STATUS_DOWNLOADED || status == STATUS_ISDOWNLOADING || status == STATUS_SHOWSONGBTNS;
        badge->gameObject()->setActive(!hidden);
        if (status == STATUS_CANDOWNLOAD)
            badge->texture = iconDownload;
        else if (status == STATUS_CANUPDATE)
            badge->texture = iconUpdate;
        else if (status == STATUS_CANDELETE)
            badge->texture = iconDelete;
    }
    // Runs for every status, so leaving the songs status hides the buttons again.
    if (GameObject* songs = songBtns.get())
        songs->setActive(status == STATUS_SHOWSONGBTNS);
    currentStatus = status;
}

void UIMenuIcon::showReaderSongBtn(bool readerSongExists) {
    if (GameObject* btn = songBtnReader.get())
        btn->setActive(readerSongExists);
}

void UIMenuIcon::playSong(const Ref<GameObject>& btn, int songId) {
    // The tap is reported from the callback given to the bounce, and tapped is looked up only
    // then.
    bounceFx(btn.get(), 0, 1, 0.3f, [this, songId] {
        if (tapped)
            tapped(gameObject(), songId);
    });
}

void UIMenuIcon::onSongBtnABC() {
    playSong(songBtnABC, 0);
}

void UIMenuIcon::onSongBtnReader() {
    playSong(songBtnReader, 1);
}

void UIMenuIcon::onSongBtnGoodbye() {
    playSong(songBtnGoodbye, 2);
}

void UIMenuIcon::onThumbnailPressed() {
    if (tapped)
        tapped(gameObject(), -1);
}

void UIMenuIcon::visitRefs(RefVisitor& visitor) {
    Effects::visitRefs(visitor);
    visitor(coverImage);
    visitor(iconState);
    visitor(txtLabel);
    visitor(songBtns);
    visitor(songBtnABC);
    visitor(songBtnReader);
    visitor(songBtnGoodbye);
}

}  // namespace wf
