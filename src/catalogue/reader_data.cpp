/*
 * Names the JSON members of one reader's record; none is required, so a sparse entry is accepted.
 */
#include "catalogue/reader_data.h"

namespace wf {

void ReaderData::fields(JsonFields& f) {
    f.optional("id", id);
    f.optional("cover", cover);
    f.optional("version", version);
    f.optional("resources", resources);
    f.optional("includedResources", includedResources);
    f.optional("resourceTargets", resourceTargets);
}

}  // namespace wf
