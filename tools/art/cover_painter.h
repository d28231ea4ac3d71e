#pragma once

#include <filesystem>
#include <string>

#include "canvas.h"

namespace wf::art {

// What a reader's pictures show, from its "art" entry in content/library.json.
struct CoverStyle {
    std::string title;
    std::string level;
    std::string creature;
    Rgb colour;
    bool night = false;
    std::string ribbon;  // a corner band such as "New!", empty for none
};

// The app decodes covers into a texture of exactly this size.
constexpr int COVER_WIDTH = 637;
constexpr int COVER_HEIGHT = 905;

// A cover with the reader's title; PNG or JPEG by the file's extension.
void paintCover(const CoverStyle& cover, const std::filesystem::path& file);

// The reader's page picture: the same place and creature, wide and without a title.
void paintScene(const CoverStyle& cover, const std::filesystem::path& file);

}  // namespace wf::art
