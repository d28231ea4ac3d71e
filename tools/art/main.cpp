// wrenfold-art: draws every picture that the app and the sample library need, at build time,
// from the reader list in content/library.json (and the updates under content/updates/).
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "cover_painter.h"
#include "creature_painter.h"
#include "icon_painter.h"
#include "jingle_writer.h"
#include "lesson_menu_painter.h"
#include "platform/command_line.h"
#include "platform/json.h"
#include "ui_painter.h"

namespace fs = std::filesystem;

namespace {

// Parse errors leave as exceptions just like the unreadable-file case, and both end in main's
// catch. Binary mode hands the parser the file's bytes unchanged.
wf::Json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    return wf::Json::parse(text.str());
}

// `art` comes separately from `reader` because paintLibrary passes either the reader's own art or
// a copy with an update's changes merged in. Name, level, creature and colour are required, and
// `at` throws without them; night falls back to false and ribbon to an empty string.
wf::art::CoverStyle coverSpec(const wf::Json& reader, const wf::Json& art) {
    wf::art::CoverStyle cover;
    cover.title = reader.at("name").get<std::string>();
    cover.level = reader.at("level").get<std::string>();
    cover.creature = art.at("creature").get<std::string>();
    cover.colour = wf::art::parseColour(art.at("colour").get<std::string>());
    cover.night = art.value("night", false);
    cover.ribbon = art.value("ribbon", std::string());
    // Checked before any drawing, so the error can name the reader as well as the creature.
    if (!wf::art::knownCreature(cover.creature)) {
        throw std::runtime_error(cover.title + ": no painter for the creature \"" + cover.creature + "\"");
    }
    return cover;
}

void paintLibrary(const fs::path& content, const fs::path& out) {
    const wf::Json lib = readJson(content / "library.json");
    std::map<std::string, wf::Json> byId;
    size_t covers = 0;
    for (const wf::Json& reader : lib.at("readers")) {
        const auto cover = coverSpec(reader, reader.at("art"));
        wf::art::paintCover(cover, out / "covers" / reader.at("cover").get<std::string>());
        wf::art::paintScene(cover, out / "scenes" / (reader.at("folder").get<std::string>() + ".png"));
        // Updates must name readers by this same key: level "A" and name "B" give "A/B". If two
        // readers share both, only the later one is kept here.
        byId[cover.level + "/" + cover.title] = reader;
        ++covers;
    }
    // An update may give a reader a new cover; it is drawn from the reader's art with the
    // update's changes laid over it.
    if (fs::is_directory(content / "updates")) {
        for (const auto& dir : fs::directory_iterator(content / "updates")) {
            const fs::path file = dir.path() / "update.json";
            if (!fs::exists(file)) {
                continue;
            }
            const wf::Json update = readJson(file);
            const wf::Json changes = update.value("readers", wf::Json::object());
            for (const auto& [id, change] : changes.items()) {
                // Changes without a new cover, or for an id the library doesn't list, are skipped
                // without an error.
                if (!change.contains("cover") || !byId.contains(id)) {
                    continue;
                }
                // A copy, so each update starts from the library's art and not from what another
                // update made of it.
                wf::Json art = byId[id].at("art");
                // Only the top-level keys given are replaced: {"night": true} keeps the reader's
                // creature, colour and ribbon.
                art.update(change.value("art", wf::Json::object()));
                wf::art::paintCover(coverSpec(byId[id], art),
                                    out / "covers" / change["cover"].get<std::string>());
                ++covers;
            }
        }
    }
    std::cout << "drew " << covers << " covers into " << (out / "covers").string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the app's pictures and the sample library's covers with cairo.", "wrenfold-art"};
    app.set_version_flag("--version", "wrenfold-art " WF_VERSION_TEXT);
    std::string content, out, iconId;
    app.add_option("--content", content, "the content folder (holds library.json)")->required();
    app.add_option("--out", out, "the folder to draw into (covers/, scenes/, ui/, icons/)")->required();
    app.add_option("--icon-id", iconId,
                   "also draw the app's icon into icons/, named after this application id");
    if (const auto stop = wf::parseOrExit(app, argc, argv))
        return *stop;

    try {
        // Only these four folders are cleared, and before anything is drawn, so pictures of
        // removed readers go while whatever else `out` holds stays.
        for (const char* sub : {"covers", "scenes", "ui", "icons"}) {
            fs::remove_all(fs::path(out) / sub);
        }
        paintLibrary(content, out);
        wf::art::paintInterface(fs::path(out) / "ui");
        wf::art::writeJingle(fs::path(out) / "ui" / "jingle.wav");
        if (!iconId.empty()) {
            wf::art::paintIcon(fs::path(out) / "icons", iconId);
        }
        wf::art::paintLessonMenu(fs::path(out) / "ui");
    } catch (const std::exception& e) {
        // A failure ends the run with status 1; pictures drawn before it stay in `out`.
        std::cerr << "wrenfold-art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
