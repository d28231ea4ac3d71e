#include "services/app_services.h"

namespace wf {

const AppServices& noServices() {
    static const AppConfig settings;
    // Not const: its in-memory preferences take what an unconfigured behaviour writes.
    static AppServices none(settings);
    return none;
}

}  // namespace wf
