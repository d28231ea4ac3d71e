#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/image.h"
#include "engine/ref.h"
#include "services/effects.h"

namespace wf {

class CoverCache;
class GameObject;
class Text;

// One cover cell of the home screen's grid: the cover, a status badge, an (always empty) caption
// and, in the songs kind, three song buttons. Its effects run on its own step list.
class UIMenuIcon : public Cloneable<UIMenuIcon, Effects> {
  public:
    static constexpr int STATUS_CANDOWNLOAD = 1;
    static constexpr int STATUS_CANUPDATE = 2;
    static constexpr int STATUS_DOWNLOADED = 3;
    static constexpr int STATUS_CANDELETE = 4;
    static constexpr int STATUS_ISDOWNLOADING = 5;
    static constexpr int STATUS_SHOWSONGBTNS = 6;

    // Covers are 637 x 905 pixels; the picture is that region of the decoded texture.
    static constexpr int COVER_WIDTH = 637;
    static constexpr int COVER_HEIGHT = 905;

    Ref<Image> coverImage;
    Ref<Image> iconState;
    Ref<Text> txtLabel;
    // What the cell's taps go to: the cover (songId -1) or a song button (0, 1, 2), with the
    // cell's object. Copies of the cell share it.
    std::function<void(GameObject* cell, int songId)> tapped;
    Ref<GameObject> songBtns;
    Ref<GameObject> songBtnABC;
    Ref<GameObject> songBtnReader;
    Ref<GameObject> songBtnGoodbye;
    std::shared_ptr<const Texture> iconDownload;
    std::shared_ptr<const Texture> iconUpdate;
    std::shared_ptr<const Texture> iconDelete;
    int currentStatus = 0;
    // Cover pictures by file path, shared by every cell (copies of a cell share it too); without
    // one every cover shows the placeholder.
    std::shared_ptr<CoverCache> spritesCache;
    // The neutral picture shown where a cover is missing or cannot be decoded, so a reused cell
    // never goes on showing the previous reader's cover.
    static std::shared_ptr<const Texture> placeholderCover();

    void setLabelText(const std::string& txt);
    // Shows the cover at once when it is decoded already; otherwise the placeholder until the
    // cache hands the picture over at the start of a later frame.
    void setImageFromLocalFile(const std::string& localFileLoc);
    // The cover `cover` (a path the catalogue names) under `coversDir`, as setImageFromLocalFile;
    // the placeholder for one that is empty, absolute or climbs out of the folder.
    void setCoverFrom(const std::string& coversDir, const std::string& cover);
    // Whether the cell is near enough to the grid's viewport to hold its cover; a cell away from
    // it shows the placeholder and asks for its cover again when it comes near.
    void setOnScreen(bool onScreen);
    // Asks the cache again for the cover shown, when on screen: it may now have a sharper one.
    void askAgainForCover();
    bool onScreen() const { return m_onScreen; }
    // From the cache: the picture of `localFileLoc` is ready. Ignored unless that is still the
    // cover this cell was last asked to show.
    void coverReady(const std::string& localFileLoc, const std::shared_ptr<const Texture>& picture);
    void setStatus(int status);
    void showReaderSongBtn(bool readerSongExists);

    void onSongBtnABC();
    void onSongBtnReader();
    void onSongBtnGoodbye();
    // The tap on the cover itself, handed to the home screen.
    void onThumbnailPressed();

    // Shows the placeholder picture (the caller has said why) and stops waiting for a cover.
    void showPlaceholder();
    // The file whose cover this cell shows or waits for; empty for none.
    const std::string& shownCover() const { return m_shownCover; }

    void visitRefs(RefVisitor& visitor) override;

  private:
    void playSong(const Ref<GameObject>& btn, int songId);
    void showPicture(const std::shared_ptr<const Texture>& picture);
    void showPlaceholderPicture();
    void askForCover();

    std::string m_shownCover;
    bool m_onScreen = true;
};

}  // namespace wf
