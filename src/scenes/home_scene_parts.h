#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/math.h"

namespace wf {

class GameObject;
class CoverCache;
class ImageDecoder;
struct HomeScreenParts;
class Text;
class UIIconsMenu;
class UIIconsMenuTabs;
class UIMenuIcon;

// The home scene's pictures, looked up when the scene is built. Each is decoded once: the splash
// and the left panel share the logo and the star, and every decode delays the first frame.
class HomePictures {
  public:
    HomePictures(const ImageDecoder& decoder, std::vector<std::string> folders);
    // Null (after a warning) when no folder holds a picture of that name that decodes.
    std::shared_ptr<const Texture> get(const std::string& fileName) const;

  private:
    std::shared_ptr<const Texture> load(const std::string& fileName) const;

    const ImageDecoder& m_decoder;
    std::vector<std::string> m_folders;
    mutable std::map<std::string, std::shared_ptr<const Texture>> m_loaded;
};

// Pieces of the home scene, each in its own file.
GameObject* addImageObject(GameObject* parent, const std::string& name,
                           std::shared_ptr<const Texture> picture, Color fallback);
Text* addCaption(GameObject* parent, const std::string& name, const std::string& text, float fontSize);
// A cell hands its taps to the home screen above it.
UIMenuIcon* buildTemplateIcon(GameObject* container, const HomePictures& pictures,
                              std::shared_ptr<CoverCache> covers);
UIIconsMenuTabs* buildTabs(GameObject* topBar, UIIconsMenu* menu);
void buildLeftPanel(GameObject* home, HomeScreenParts& parts, const HomePictures& pictures);

}  // namespace wf
