#include "scenes/splash_builder.h"

#include <filesystem>
#include <system_error>

#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "platform/app_facts.h"
#include "scenes/home_scene_parts.h"
#include "services/app_services.h"
#include "widgets/ri_radediz_arer_avarad.h"

namespace wf {

namespace {

std::optional<SoundClip> findJingle(const AppServices& services) {
    for (const std::string& folder : services.pictureFolders) {
        const std::filesystem::path file = std::filesystem::path(folder) / "jingle.wav";
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            return SoundClip{"jingle", file};
    }
    return std::nullopt;
}

}  // namespace

RIRadedizArerAvarad* buildSplash(GameObject* parent, const AppServices& services,
                                 const HomePictures& pictures) {
    GameObject* root = parent->createChild("Splash");
    root->rect().stretchToParent();
    // Made inactive so the behaviour's first activation comes after its fields are set.
    root->setActive(false);

    // The splash covers the screen and takes every press while it is up: a tap a child makes on a
    // splash must not reach the buttons hidden under it. The home screen starts up underneath.
    GameObject* background = addImageObject(root, "background", nullptr, Color::rgb(255, 248, 225));
    background->rect().stretchToParent();

    GameObject* star = addImageObject(root, "star", pictures.get("star.png"), Color::rgb(255, 214, 64));
    star->rect().centreIn({110, 110});
    star->getComponent<Image>()->raycastTarget = false;

    GameObject* logo = addImageObject(root, "logo", pictures.get("logo.png"), Color::rgb(0, 136, 206));
    logo->rect().centreIn({420, 420});
    logo->getComponent<Image>()->raycastTarget = false;

    Text* version = addCaption(root, "version", "", 36);
    version->gameObject()->rect().anchorMin = version->gameObject()->rect().anchorMax = {0.5f, 0};
    version->gameObject()->rect().pivot = {0.5f, 0};
    version->gameObject()->rect().size = {600, 60};
    version->gameObject()->rect().anchoredPosition = {0, 40};

    auto* splash = root->addComponent<RIRadedizArerAvarad>();
    splash->m_logo = logo;
    splash->m_star = star;
    splash->m_verText = version;
    splash->m_logoAudio = findJingle(services);
    splash->soundPlayer = services.sound;
    splash->versionText = services.appFacts->versionText();
    root->setActive(true);
    return splash;
}

}  // namespace wf
