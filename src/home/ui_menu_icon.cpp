#include "home/ui_menu_icon.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "platform/image_decoder.h"

namespace wf {

std::map<std::string, std::shared_ptr<const Texture>> UIMenuIcon::spritesCache;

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
    if (Image* cover = coverImage.get()) {
        cover->texture = placeholderCover();
        cover->region = {};
    }
}

void UIMenuIcon::setImageFromLocalFile(const std::string& localFileLoc) {
    std::error_code ec;
    if (localFileLoc.empty() || !std::filesystem::is_regular_file(localFileLoc, ec)) {
        Log::warning("Image file not found! : " + localFileLoc);
        showPlaceholder();
        return;
    }
    std::shared_ptr<const Texture> picture;
    if (auto it = spritesCache.find(localFileLoc); it != spritesCache.end()) {
        picture = it->second;
    } else {
        std::ifstream in(localFileLoc, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        Log::info("Create thumbnail sprite w=" + std::to_string(COVER_WIDTH) +
                  " h=" + std::to_string(COVER_HEIGHT));
        ImageDecodeResult decoded;
        if (imageDecoder)
            decoded = imageDecoder->decode(bytes);
        else
            decoded.error = "no image decoder";
        if (!decoded.texture) {
            // Not cached: the covers folder may be refreshed with a good file under the same name.
            Log::warning("Cover cannot be decoded: " + localFileLoc + " (" + decoded.error + ")");
            showPlaceholder();
            return;
        }
        picture = decoded.texture;
        spritesCache.emplace(localFileLoc, picture);
    }
    if (Image* cover = coverImage.get()) {
        cover->texture = picture;
        // The cover region, cut to the picture when a file is smaller than a cover.
        cover->region = {0, 0, static_cast<float>(std::min(COVER_WIDTH, picture->width)),
                         static_cast<float>(std::min(COVER_HEIGHT, picture->height))};
    }
}

void UIMenuIcon::setStatus(int status) {
    if (Image* badge = iconState.get()) {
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
    if (GameObject* songs = songBtns.get())
        songs->setActive(status == STATUS_SHOWSONGBTNS);
    currentStatus = status;
}

void UIMenuIcon::showReaderSongBtn(bool readerSongExists) {
    if (GameObject* btn = songBtnReader.get())
        btn->setActive(readerSongExists);
}

void UIMenuIcon::playSong(const Ref<GameObject>& btn, int songId) {
    bounceFx(btn.get(), 0, 1, 0.3f, [this, songId] {
        if (UIIconsMenu* menu = iconsMenuRef.get())
            menu->onMenuThumbnailClick(gameObject(), songId);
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
    if (UIIconsMenu* menu = iconsMenuRef.get())
        menu->onMenuThumbnailClick(gameObject());
}

void UIMenuIcon::visitRefs(RefVisitor& visitor) {
    BaseUtilsMono::visitRefs(visitor);
    visitor(coverImage);
    visitor(iconState);
    visitor(txtLabel);
    visitor(iconsMenuRef);
    visitor(songBtns);
    visitor(songBtnABC);
    visitor(songBtnReader);
    visitor(songBtnGoodbye);
}

}  // namespace wf
