#include "catalogue/readers_manifest.h"

namespace wf {

void ReadersManifest::readJson(JsonReader& r) {
    r.optional("coverszip", coverszip);
    r.optional("version", version);
    r.optional("homeUrl", homeUrl);
    r.optional("termsUrl", termsUrl);
    r.optional("privacyUrl", privacyUrl);
    r.optional("queriesEmail", queriesEmail);
    r.optional("customerServiceEmail", customerServiceEmail);
    r.required("readers", readers);
}

void ReadersManifest::writeJson(JsonWriter& w) const {
    w.member("coverszip", coverszip);
    w.member("version", version);
    w.member("homeUrl", homeUrl);
    w.member("termsUrl", termsUrl);
    w.member("privacyUrl", privacyUrl);
    w.member("queriesEmail", queriesEmail);
    w.member("customerServiceEmail", customerServiceEmail);
    w.member("readers", readers);
}

JsonResult<ReadersManifest> ReadersManifest::fromJsonText(std::string_view text) {
    return parseJsonRecord<ReadersManifest>(text);
}

}  // namespace wf
