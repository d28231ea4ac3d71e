// A files.txt as an archive's names make it (or a damaged disk leaves it): decoded, split, and
// each entry judged the way removal judges it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/storage_layout.h"
#include "services/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = wf::decodeTextBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& entry : wf::splitTextLines(text)) {
        // A line never holds its own ending, and nothing that climbs out is taken as inside.
        if (entry.find_first_of("\r\n") != std::string::npos)
            std::abort();
        if (wf::staysInside(entry) && (entry.front() == '/' || entry == ".." || entry.starts_with("../")))
            std::abort();
    }
    return 0;
}
