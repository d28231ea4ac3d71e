#include "lessons/close_control_script.h"

#include "viewer/reader_scripts.h"
#include "viewer/script_text.h"

namespace wf {

namespace {

// The picture is larger than the button; the whole of it is the control, hence "contain".
constexpr std::string_view CLOSE_CONTROL = R"js((function () {
var homeBtn = document.getElementById('homebtn');
if (homeBtn) {
  homeBtn.onclick = null;
  homeBtn.onclick = function () { window.location.href = {{close}}; };
}
var quitBtn = document.getElementById('quitbtn');
if (!quitBtn) {
  quitBtn = document.createElement('div');
  quitBtn.id = 'quitbtn';
  quitBtn.style.backgroundImage = "url('../../images/close.png')";
  quitBtn.style.backgroundSize = 'contain';
  quitBtn.style.display = 'block';
  quitBtn.style.width = '60px';
  quitBtn.style.height = '60px';
  quitBtn.style.position = 'absolute';
  quitBtn.style.top = '1%';
  quitBtn.style.right = '1%';
  document.body.appendChild(quitBtn);
}
quitBtn.onclick = null;
quitBtn.onclick = function () { window.location.href = {{close}}; };
})();
)js";

}  // namespace

std::string closeControlScript() {
    return fillScript(CLOSE_CONTROL, {{"close", std::string(MESSAGE_URL_PREFIX) + "close-web-view"}});
}

}  // namespace wf
