/*
 * Turns library.json, and optionally one update.json, into a checked Library value. loadLibrary
 * takes each entry through readReader and refuses repeated ids, folders and covers, and
 * applyUpdate then changes the finished list. The first check that does not hold throws through
 * fail, so a caller gets either a complete Library or an exception. The checks look at the JSON
 * alone; reader folders and cover files are not looked up on disk here.
 */
#include "library.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/json.h"

namespace wf {
namespace fs = std::filesystem;

namespace {

// Being noreturn lets readJson end in a catch block without a return value, and lets the code
// after a check rely on what was checked.
[[noreturn]] void fail(const fs::path& file, const std::string& what) {
    throw std::runtime_error(file.string() + ": " + what);
}

Json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(file, "cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::exception& e) {
        // The parser's own exception does not know the file, so it is rethrown as a runtime_error
        // that names it.
        fail(file, std::string("is not valid JSON: ") + e.what());
    }
}

// A missing member, a value of another type and "" all fail alike. `where` leads the message, as
// in: readers[2]: "level" must be a non-empty string.
std::string text(const fs::path& file, const Json& obj, const char* member, const std::string& where) {
    auto it = obj.find(member);
    if (it == obj.end() || !it->is_string() || it->get<std::string>().empty()) {
        fail(file, where + ": \"" + member + "\" must be a non-empty string");
    }
    return it->get<std::string>();
}

std::vector<std::string> texts(const fs::path& file, const Json& list, const std::string& where) {
    if (!list.is_array()) {
        fail(file, where + " must be an array of strings");
    }
    std::vector<std::string> out;
    for (const auto& item : list) {
        if (!item.is_string()) {
            fail(file, where + " must be an array of strings");
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Cover files are named in the catalogue and travel inside Covers.zip; keep them plain so that
// they are valid on every device file system.
bool plainFileName(const std::string& s) {
    // Static, so the pattern is compiled once. It has to match the whole name: "level-1.png"
    // passes, while "Cover.png", "-a.png" and "a.b.png" do not.
    static const std::regex pattern("[a-z0-9][a-z0-9-]*(\\.[a-z0-9]+)?");
    return std::regex_match(s, pattern);
}

ReaderSource readReader(const fs::path& file, const Json& entry, size_t index) {
    // The index counts from 0, so the first entry of the array is reported as readers[0].
    const std::string where = "readers[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        fail(file, where + " must be an object");
    }
    ReaderSource r;
    r.level = text(file, entry, "level", where);
    r.name = text(file, entry, "name", where);
    r.folder = text(file, entry, "folder", where);
    r.version = text(file, entry, "version", where);
    r.cover = text(file, entry, "cover", where);
    // ReaderSource::id() joins level and name with "/". Without this check "A/B" with "C" and "A"
    // with "B/C" would both give the id "A/B/C".
    if (r.level.find('/') != std::string::npos || r.name.find('/') != std::string::npos) {
        fail(file, where + ": level and reader names cannot hold \"/\"");
    }
    // The level becomes a folder of the bucket and of the device; these would name another one.
    if (r.level == "." || r.level == "..") {
        fail(file, where + ": \"" + r.level + "\" cannot be a level name");
    }
    // plainFileName lets one extension through, which a folder must not have, so the dot is
    // refused separately: "level-1" passes and "level.1" does not.
    if (!plainFileName(r.folder) || r.folder.find('.') != std::string::npos) {
        fail(file, where + ": folder \"" + r.folder + "\" must be lower-case letters, digits and \"-\"");
    }
    if (!plainFileName(r.cover) ||
        !(r.cover.ends_with(".png") || r.cover.ends_with(".jpg") || r.cover.ends_with(".jpeg"))) {
        fail(file, where + ": cover \"" + r.cover + "\" must be a plain .png or .jpg file name");
    }
    if (entry.contains("resources")) {
        r.resources = texts(file, entry["resources"], where + ".resources");
    }
    // When the member is absent the optional stays unset, which keeps it distinct from an empty
    // array.
    if (entry.contains("includedResources")) {
        r.includedResources = texts(file, entry["includedResources"], where + ".includedResources");
        for (const auto& res : *r.includedResources) {
            fs::path p(res);
            // ".." is refused wherever it stands, so "a..b" fails as well as "../a"; "a/b" passes.
            if (res.empty() || p.is_absolute() || res.find("..") != std::string::npos) {
                fail(file, where + ": resource folder \"" + res + "\" must be a relative path");
            }
        }
    }
    if (entry.contains("resourceTargets")) {
        r.resourceTargets = texts(file, entry["resourceTargets"], where + ".resourceTargets");
    }
    // An unset list counts as 0, so resourceTargets must then be absent or empty too. Two included
    // folders need exactly two targets.
    const size_t included = r.includedResources ? r.includedResources->size() : 0;
    if (r.resourceTargets.size() != included) {
        fail(file, where + ": resourceTargets needs one entry per includedResources entry");
    }
    return r;
}

// Works on the library in place and can throw halfway through; that does no harm because
// loadLibrary holds it in a local that is dropped with the exception. Only a reader's version and
// cover can change, so the ids and folders found unique before stay unique.
void applyUpdate(Library& lib, const fs::path& updateDir) {
    const fs::path file = updateDir / "update.json";
    const Json doc = readJson(file);
    if (!doc.is_object()) {
        fail(file, "must hold a JSON object");
    }
    lib.version = text(file, doc, "version", "update");
    // The versions are compared as plain text, so "1.0" and "1.00" count as different.
    if (lib.version == lib.builtInVersion) {
        fail(file, "an update needs a catalogue version other than the built-in one");
    }
    if (doc.contains("readers")) {
        if (!doc["readers"].is_object()) {
            fail(file, "\"readers\" must be an object keyed by reader id");
        }
        for (const auto& [id, change] : doc["readers"].items()) {
            // The key is the full id, level and name joined by "/". An unknown id is an error,
            // since an update cannot add readers.
            auto it = std::find_if(lib.readers.begin(), lib.readers.end(),
                                   [&](const ReaderSource& r) { return r.id() == id; });
            if (it == lib.readers.end()) {
                fail(file, "names a reader that the library does not hold: " + id);
            }
            if (!change.is_object()) {
                fail(file, "the change of " + id + " must be an object");
            }
            if (change.contains("version")) {
                it->version = text(file, change, "version", id);
            }
            if (change.contains("cover")) {
                it->cover = text(file, change, "cover", id);
                if (!plainFileName(it->cover)) {
                    fail(file, id + ": cover \"" + it->cover + "\" must be a plain file name");
                }
            }
        }
    }
    // A non-empty updateDir is what makes readerLayers add the update's folder.
    lib.updateDir = updateDir;
}

}  // namespace

// The order carries meaning: read one after the other with addFolder, a file in the reader's
// folder replaces the shared one of the same path, and the update's file replaces both.
std::vector<fs::path> Library::readerLayers(const ReaderSource& reader) const {
    std::vector<fs::path> layers{contentDir / "shared", contentDir / "readers" / reader.folder};
    if (!updateDir.empty()) {
        layers.push_back(updateDir / "readers" / reader.folder);
    }
    return layers;
}

Library loadLibrary(const fs::path& contentDir, const std::string& update) {
    const fs::path file = contentDir / "library.json";
    const Json doc = readJson(file);
    if (!doc.is_object()) {
        fail(file, "must hold a JSON object");
    }
    Library lib;
    lib.contentDir = contentDir;
    lib.version = text(file, doc, "version", "library");
    lib.builtInVersion = text(file, doc, "builtInVersion", "library");
    // operator[] on a const Json needs the key to exist, so contains has to come first.
    if (!doc.contains("site") || !doc["site"].is_object()) {
        fail(file, "\"site\" must be an object");
    }
    const Json& site = doc["site"];
    // The values fill SiteLinks by position, so their order must follow the order of its members.
    lib.site = {text(file, site, "homeUrl", "site"), text(file, site, "termsUrl", "site"),
                text(file, site, "privacyUrl", "site"), text(file, site, "queriesEmail", "site"),
                text(file, site, "customerServiceEmail", "site")};
    if (!doc.contains("readers") || !doc["readers"].is_array() || doc["readers"].empty()) {
        fail(file, "\"readers\" must be a non-empty array");
    }
    std::set<std::string> ids, folders, covers;
    for (size_t i = 0; i < doc["readers"].size(); ++i) {
        ReaderSource r = readReader(file, doc["readers"][i], i);
        // insert gives false in `second` when the value was there already, which is how all three
        // duplicate checks work.
        if (!ids.insert(r.id()).second) {
            fail(file, "reader id listed twice: " + r.id());
        }
        if (!folders.insert(r.folder).second) {
            fail(file, "reader folder used twice: " + r.folder);
        }
        if (!covers.insert(r.cover).second) {
            fail(file, "cover used twice: " + r.cover);
        }
        lib.readers.push_back(std::move(r));
    }
    if (!update.empty()) {
        // With "/" and dots ruled out, the name can only mean a folder directly under updates/.
        if (!plainFileName(update) || update.find('.') != std::string::npos) {
            throw std::runtime_error("update name \"" + update + "\" must be a plain folder name");
        }
        // Has to come after the loop and after builtInVersion is read, because applyUpdate
        // searches the readers and compares with that version.
        applyUpdate(lib, contentDir / "updates" / update);
    }
    return lib;
}

}  // namespace wf
