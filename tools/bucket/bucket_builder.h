#pragma once

#include <filesystem>

#include "library.h"

namespace wf {

// Where the art tool's pictures are found, by the names it writes them under.
struct ArtFolder {
    std::filesystem::path root;
    std::filesystem::path cover(const std::string& file) const { return root / "covers" / file; }
    std::filesystem::path scene(const std::string& folder) const {
        return root / "scenes" / (folder + ".png");
    }
    std::filesystem::path ui(const std::string& file) const { return root / "ui" / file; }
};

// Writes the storage bucket for `served` under `bucketDir`: Manifest.json, Covers.zip and one
// archive per reader at level + "/" + reader name + ".zip". The folder is emptied first so a
// build never leaves a stale archive behind.
void buildBucket(const Library& served, const ArtFolder& art, const std::filesystem::path& bucketDir);

// Writes one lesson package archive per folder of `contentDir`/lessons/ to `lessonsDir`/NAME.zip,
// the folder's files at their paths inside it. Beside every page below a lesson's top folder the
// archive also gets the "._" resource-fork file that archives made on a Mac carry, so the lesson
// browser meets one. Nothing is written without the folder.
void buildLessonPackages(const std::filesystem::path& contentDir, const std::filesystem::path& lessonsDir);

// Writes the built-in assets root for `shipped` under `assetsDir`: the first-start catalogue
// and covers (catalogue version = the library's built-in version), the reader-control images
// and the lesson browser's sample pages.
void buildAssets(const Library& shipped, const ArtFolder& art, const std::filesystem::path& assetsDir);

}  // namespace wf
