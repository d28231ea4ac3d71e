/*
 * Packs the library's content and the painted pictures into what the app consumes: the storage
 * bucket, the lesson packages and the built-in assets. Reader archives and assets are first
 * gathered in memory as a FileTree from path to bytes, where later entries replace earlier ones,
 * then checked for the pages they must have, and only then written. The bucket and the assets
 * share the same manifest and cover writers and differ in the library and version passed in.
 * Missing content is reported by throwing.
 */
#include "bucket_builder.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "file_tree.h"
#include "platform/json.h"
#include "zip_writer.h"

namespace wf {
namespace fs = std::filesystem;

namespace {

// `version` is a parameter because the two callers differ: the bucket carries the library's
// version, the assets its built-in version.
std::string manifestText(const Library& lib, const std::string& version) {
    // Members in the order the catalogue record declares them, for people reading the file.
    OrderedJson readers = OrderedJson::array();
    for (const ReaderSource& r : lib.readers) {
        OrderedJson entry = {
            {"id", r.id()}, {"cover", r.cover}, {"version", r.version}, {"resources", r.resources}};
        // An absent list and an empty one are different: without a list neither key is written,
        // while an empty list still writes both.
        if (r.includedResources) {
            entry["includedResources"] = *r.includedResources;
            entry["resourceTargets"] = r.resourceTargets;
        }
        readers.push_back(std::move(entry));
    }
    OrderedJson doc = {{"coverszip", "Covers.zip"},
                       {"version", version},
                       {"homeUrl", lib.site.homeUrl},
                       {"termsUrl", lib.site.termsUrl},
                       {"privacyUrl", lib.site.privacyUrl},
                       {"queriesEmail", lib.site.queriesEmail},
                       {"customerServiceEmail", lib.site.customerServiceEmail},
                       {"readers", std::move(readers)}};
    // Raw UTF-8 rather than \u escapes: the reader names stay readable in the file.
    return doc.dump(2, ' ', false, OrderedJson::error_handler_t::strict) + "\n";
}

void writeCovers(const Library& lib, const ArtFolder& art, const fs::path& target) {
    ZipWriter zip;
    for (const ReaderSource& r : lib.readers) {
        // The entry name is the same string as the manifest's "cover" value, so a cover can be
        // looked up by it.
        zip.addFile(r.cover, readFileBytes(art.cover(r.cover)));
    }
    zip.write(target);
}

FileTree readerFiles(const Library& lib, const ReaderSource& r, const ArtFolder& art) {
    FileTree files;
    // The layers' order counts: a file in a later layer replaces one at the same path from an
    // earlier layer.
    for (const fs::path& layer : lib.readerLayers(r)) {
        addFolder(files, layer);
    }
    // addFolder passes over a missing folder silently, so a reader's own folder is checked for
    // here.
    if (!fs::is_directory(lib.contentDir / "readers" / r.folder)) {
        throw std::runtime_error(r.id() + ": no folder content/readers/" + r.folder);
    }
    // Looks at the merged tree, so the page may come from any layer.
    if (!files.contains("index.html")) {
        throw std::runtime_error(r.id() + ": the reader has no index.html");
    }
    if (r.includedResources) {
        for (const std::string& res : *r.includedResources) {
            if (!files.contains("resources/" + res + "/index.html")) {
                throw std::runtime_error(r.id() + ": included resource \"" + res + "\" has no index.html");
            }
        }
    }
    // Set after the layers, so the painted picture wins over a content file at the same path.
    files["images/scene.png"] = readFileBytes(art.scene(r.folder));
    // The poster that the app's video fix on Android points at, six folders above a song page.
    files["assets/images/ui/scene_00_ani.png"] = readFileBytes(art.ui("scene_00_ani.png"));
    return files;
}

void resetFolder(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

}  // namespace

// The target is emptied before the readers are checked, so an exception midway leaves a partly
// filled bucket.
void buildBucket(const Library& served, const ArtFolder& art, const fs::path& bucketDir) {
    resetFolder(bucketDir);
    writeFileBytes(bucketDir / "Manifest.json", manifestText(served, served.version));
    writeCovers(served, art, bucketDir / "Covers.zip");
    for (const ReaderSource& r : served.readers) {
        ZipWriter zip;
        // The tree is a temporary used by this loop alone, so its bytes can be moved into the
        // archive.
        for (auto& [name, bytes] : readerFiles(served, r, art)) {
            zip.addFile(name, std::move(bytes));
        }
        fs::create_directories(bucketDir / r.level);
        zip.write(bucketDir / r.level / (r.name + ".zip"));
    }
}

void buildLessonPackages(const fs::path& contentDir, const fs::path& lessonsDir) {
    const fs::path source = contentDir / "lessons";
    if (!fs::is_directory(source)) {
        return;
    }
    std::vector<fs::path> packages;
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
        if (e.is_directory() && !e.path().filename().string().starts_with(".")) {
            packages.push_back(e.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the build order, and which error
    // comes first, repeatable.
    std::sort(packages.begin(), packages.end());
    for (const fs::path& package : packages) {
        FileTree files;
        addFolder(files, package);
        if (files.empty()) {
            throw std::runtime_error("lesson package " + package.filename().string() + " holds no files");
        }
        ZipWriter zip;
        for (const auto& [name, bytes] : files) {
            const size_t slash = name.rfind('/');
            // True only when the path holds at least two slashes: "a/b/page.html" gets a companion
            // "a/b/._page.html", while "a/page.html" and "page.html" get none. The explicit length
            // 8 below keeps the header's zero bytes, which would otherwise end the string early;
            // with the padding the companion is 26 bytes long.
            if (name.ends_with(".html") && slash != std::string::npos && name.find('/') != slash) {
                // AppleDouble header, version 2, with no entries.
                zip.addFile(name.substr(0, slash + 1) + "._" + name.substr(slash + 1),
                            std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + std::string(18, '\0'));
            }
            zip.addFile(name, bytes);
        }
        fs::create_directories(lessonsDir);
        zip.write(lessonsDir / (package.filename().string() + ".zip"));
    }
}

void buildAssets(const Library& shipped, const ArtFolder& art, const fs::path& assetsDir) {
    resetFolder(assetsDir);
    FileTree files;
    addFolder(files, shipped.contentDir / "assets");
    // Has to run before close.png is copied below, since reading a missing key there would add an
    // empty file.
    for (const char* image : {"panel.png", "link.png", "toggleRes.png", "close.png"}) {
        files[std::string("images/") + image] = readFileBytes(art.ui(image));
    }
    // The lesson browser's injected quit button asks for "../../images/close.png" beside the page;
    // from the sample flashcards page that is this folder.
    files["RovazovOdodud/assets/images/close.png"] = files["images/close.png"];
    if (!files.contains("RovazovOdodud/index.html") ||
        !files.contains("RovazovOdodud/assets/pages/flashcards/index.html")) {
        throw std::runtime_error("content/assets/ lacks the lesson browser's sample pages");
    }
    for (const auto& [name, bytes] : files) {
        writeFileBytes(assetsDir / name, bytes);
    }
    // Written after the tree, so the generated manifest replaces any Manifest.json from
    // content/assets/.
    writeFileBytes(assetsDir / "Manifest.json", manifestText(shipped, shipped.builtInVersion));
    writeCovers(shipped, art, assetsDir / "Covers.zip");
}

}  // namespace wf
