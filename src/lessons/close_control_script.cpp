/*
 * Gives the shared close-button script the picture path for lesson pages.
 */
#include "lessons/close_control_script.h"

#include "viewer/reader_scripts.h"

namespace wf {

std::string closeControlScript() {
    return closeButtonsScript("../../images/close.png");
}

}  // namespace wf
