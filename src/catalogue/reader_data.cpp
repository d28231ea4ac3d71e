#include "catalogue/reader_data.h"

namespace wf {

void ReaderData::readJson(JsonReader& r) {
    r.optional("id", id);
    r.optional("cover", cover);
    r.optional("version", version);
    r.optional("resources", resources);
    r.optional("includedResources", includedResources);
    r.optional("resourceTargets", resourceTargets);
}

void ReaderData::writeJson(JsonWriter& w) const {
    w.member("id", id);
    w.member("cover", cover);
    w.member("version", version);
    w.member("resources", resources);
    w.member("includedResources", includedResources);
    w.member("resourceTargets", resourceTargets);
}

}  // namespace wf
