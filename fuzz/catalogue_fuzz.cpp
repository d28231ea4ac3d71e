// The catalogue as the bucket may send it: parsed, then built into the tree and its folders.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "catalogue/storage_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = wf::ReadersManifest::fromJsonText(text);
    if (!manifest)
        return 0;
    wf::DataTree root("Wrenfold");
    for (const wf::ReaderData& reader : manifest->readers) {
        if (reader.id) {
            root.add(reader);
            (void)wf::readerFolder("/data", *reader.id);
        }
    }
    return 0;
}
