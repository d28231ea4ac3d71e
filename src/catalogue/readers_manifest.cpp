/*
 * Names the catalogue's JSON members and parses its text into the record. The quoted keys are the
 * file format: changing one would stop it matching catalogues already cached.
 */
#include "catalogue/readers_manifest.h"

namespace wf {

void ReadersManifest::fields(JsonFields& f) {
    f.optional("coverszip", coverszip);
    f.optional("version", version);
    f.optional("homeUrl", homeUrl);
    f.optional("termsUrl", termsUrl);
    f.optional("privacyUrl", privacyUrl);
    f.optional("queriesEmail", queriesEmail);
    f.optional("customerServiceEmail", customerServiceEmail);
    f.required("readers", readers);
}

Result<ReadersManifest> ReadersManifest::fromJsonText(std::string_view text) {
    return parseJsonRecord<ReadersManifest>(text);
}

}  // namespace wf
