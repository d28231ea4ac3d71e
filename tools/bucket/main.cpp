// wrenfold-bucket: turns the sample library in content/ into a storage bucket and the app's
// built-in assets, with archives that are the same byte for byte on every build.
#include <CLI/CLI.hpp>

#include <iostream>

#include "bucket_builder.h"
#include "library.h"
#include "platform/command_line.h"

// Returns 0 after a full build, 1 when loading or building throws, and otherwise the code that
// parseOrExit hands back.
int main(int argc, char** argv) {
    CLI::App app{"Builds the sample storage bucket and built-in assets from a content folder.",
                 "wrenfold-bucket"};
    app.set_version_flag("--version", "wrenfold-bucket " WF_VERSION_TEXT);
    // Exactly one subcommand is needed and "build" is the only one, so the code after parsing need
    // not ask which was chosen.
    app.require_subcommand(1);

    std::string content, out, art, update;
    CLI::App* build =
        app.add_subcommand("build", "write OUT/bucket/Rivadiv/ (with lessons/) and OUT/assets/");
    build->add_option("CONTENT", content, "the content folder (holds library.json)")->required();
    build->add_option("OUT", out, "the output folder")->required();
    build->add_option("--art", art, "the folder the art tool drew into (covers/, scenes/, ui/)")->required();
    build->add_option("--update", update, "serve the update in CONTENT/updates/NAME over the library");

    if (const auto stop = wf::parseOrExit(app, argc, argv))
        return *stop;

    try {
        const wf::ArtFolder pictures{art};
        // Two views of the same content: the bucket is built from the library with the update laid
        // over it, the assets from the library without it. That lets an app with the built-in copy
        // find a newer catalogue in the bucket.
        const wf::Library shipped = wf::loadLibrary(content, "");
        const wf::Library served = update.empty() ? shipped : wf::loadLibrary(content, update);
        const std::filesystem::path outDir(out);
        wf::buildBucket(served, pictures, outDir / "bucket" / "Rivadiv");
        wf::buildLessonPackages(content, outDir / "bucket" / "Rivadiv" / "lessons");
        wf::buildAssets(shipped, pictures, outDir / "assets");
        std::cout << "wrote " << served.readers.size() << " readers, catalogue version " << served.version
                  << ", to " << (outDir / "bucket" / "Rivadiv").string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "wrenfold-bucket: " << e.what() << "\n";
        // Nothing here removes what an earlier build step has already written to OUT.
        return 1;
    }
    return 0;
}
