/*
 * Finds pictures by file name in a list of folders, decodes them and remembers the results, and
 * makes the image and caption objects that the scene builders share. A picture that cannot be had
 * comes back null, which addImageObject turns into a shape in the fallback colour, so a missing
 * file never stops a scene from being built.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/image_decoder.h"
#include "scenes/home_scene_parts.h"

namespace wf {

// The decoder is kept by reference and must outlive this object. The folders are searched in the
// order given.
HomePictures::HomePictures(const ImageDecoder& decoder, std::vector<std::string> folders)
    : m_decoder(decoder), m_folders(std::move(folders)) {}

std::shared_ptr<const Texture> HomePictures::get(const std::string& fileName) const {
    // The null entry goes in before loading, so a failed name is remembered too: it is neither
    // searched for nor warned about again.
    const auto [at, added] = m_loaded.try_emplace(fileName);
    if (added)
        at->second = load(fileName);
    return at->second;
}

std::shared_ptr<const Texture> HomePictures::load(const std::string& fileName) const {
    for (const std::string& folder : m_folders) {
        const std::filesystem::path file = std::filesystem::path(folder) / fileName;
        // With an error code the check does not throw; a folder that cannot be read counts as not
        // holding the file.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        Result<std::shared_ptr<Texture>> decoded = m_decoder.decode(bytes);
        if (decoded)
            return std::move(*decoded);
        // A broken file does not end the search, so a good one of the same name in a later folder
        // is still used.
        Log::warning("Home: picture " + file.string() + " cannot be decoded (" + decoded.error() + ")");
    }
    Log::warning("Home: picture " + fileName + " not found; drawn as a plain shape");
    return nullptr;
}

GameObject* addImageObject(GameObject* parent, const std::string& name,
                           std::shared_ptr<const Texture> picture, Color fallback) {
    GameObject* obj = parent->createChild(name);
    auto* image = obj->addComponent<Image>();
    image->color = picture ? Color{} : fallback;
    image->preserveAspect = picture != nullptr;
    // Moved last, because the two lines above still test the pointer.
    image->texture = std::move(picture);
    return obj;
}

Text* addCaption(GameObject* parent, const std::string& name, const std::string& text, float fontSize) {
    GameObject* obj = parent->createChild(name);
    auto* label = obj->addComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = Alignment::MiddleCenter;
    label->color = Color::rgb(52, 52, 84);
    label->wrap = false;
    return label;
}

}  // namespace wf
