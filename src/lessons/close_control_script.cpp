#include "lessons/close_control_script.h"

#include "viewer/reader_scripts.h"
#include "viewer/script_text.h"

namespace wf {

std::string closeControlScript() {
    const std::string close = "function () { window.location.href = " +
                              jsStringLiteral(std::string(MESSAGE_URL_PREFIX) + "close-web-view") + "; }";
    return "(function () {\n"
           "var homeBtn = document.getElementById('homebtn');\n"
           "if (homeBtn) {\n"
           "  homeBtn.onclick = null;\n"
           "  homeBtn.onclick = " +
           close +
           ";\n"
           "}\n"
           "var quitBtn = document.getElementById('quitbtn');\n"
           "if (!quitBtn) {\n"
           "  quitBtn = document.createElement('div');\n"
           "  quitBtn.id = 'quitbtn';\n"
           "  quitBtn.style.backgroundImage = \"url('../../images/close.png')\";\n"
           // The picture is larger than the button; the whole of it is the control.
           "  quitBtn.style.backgroundSize = 'contain';\n"
           "  quitBtn.style.display = 'block';\n"
           "  quitBtn.style.width = '60px';\n"
           "  quitBtn.style.height = '60px';\n"
           "  quitBtn.style.position = 'absolute';\n"
           "  quitBtn.style.top = '1%';\n"
           "  quitBtn.style.right = '1%';\n"
           "  document.body.appendChild(quitBtn);\n"
           "}\n"
           "quitBtn.onclick = null;\n"
           "quitBtn.onclick = " +
           close +
           ";\n"
           "})();\n";
}

}  // namespace wf
