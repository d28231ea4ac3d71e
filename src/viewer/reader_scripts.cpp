/*
 * Builds the JavaScript that the viewer runs inside reader pages. HTML is put together here first,
 * with panel texts and outside values escaped, and fillScript then sets it into a script template
 * at its {{name}} slots. The slots stand without quotes, so a value has to arrive there as a
 * complete string literal. Buttons answer by navigating to a message URL, whose path names the
 * action and whose query carries the value. Panel scripts share a wrapper that finds the panel and
 * does nothing when the page has none.
 */
#include "viewer/reader_scripts.h"

#include "platform/translations.h"
#include "viewer/script_text.h"

namespace wf {

namespace {

// The address a page navigates to to send the message `name`; "?" and the query follow when the
// message carries arguments.
std::string messageUrl(std::string_view name) {
    return std::string(MESSAGE_URL_PREFIX) + std::string(name);
}

// Opens a function body that works on the first teaching-resources panel, or leaves at once.
constexpr std::string_view PANEL_PROLOGUE = R"js((function () {
var panels = document.getElementsByClassName('modal-content');
if (panels.length === 0) return;
var panel = panels[0];
)js";

// Relies on the `panel` variable that PANEL_PROLOGUE declares, so it works only inside inPanel.
// The font size is its one slot: 20px for the e-mail panel, 18px for the link list.
constexpr std::string_view PANEL_STYLE = R"js(panel.style.margin = '7% auto';
panel.style.width = '40%';
panel.style.height = '40%';
panel.style.padding = '12%';
panel.style.border = 'none';
panel.style.textAlign = 'center';
panel.style.backgroundImage = 'url(panel.png)';
panel.style.backgroundSize = '100% 100%';
panel.style.backgroundRepeat = 'no-repeat';
panel.style.backgroundColor = 'rgba(0, 0, 0, 0)';
panel.style.fontSize = {{fontSize}};
)js";

// The close control is looked up inside the panel: resource overlays carry the same id.
constexpr std::string_view PLACE_CLOSE_CONTROL = R"js(var closeCtl = panel.querySelector('#resCloseBtn');
closeCtl.style.top = '28%';
closeCtl.style.right = '20%';
)js";

// PLACE_CLOSE_CONTROL looks this element up by its id and uses it unchecked, so panel HTML must
// contain it before that snippet runs.
constexpr std::string_view CLOSE_CONTROL =
    R"html(<div class="close resourceclose" id="resCloseBtn"></div>)html";

// A relative address, resolved against the document that holds the video; it depends on how deep
// that page lies in its folders.
constexpr std::string_view POSTER_IMAGE = "../../../../../../images/ui/scene_00_ani.png";

// The function wrapper opened by the prologue keeps `panel` and the body's variables out of the
// page's globals, and makes the early return legal. The ending here closes and calls it.
std::string inPanel(const std::string& body) {
    return std::string(PANEL_PROLOGUE) + body + "})();\n";
}

std::string panelStyle(std::string_view fontSize) {
    return fillScript(PANEL_STYLE, {{"fontSize", fontSize}});
}

// The home and quit buttons close the page; the page gets a quit button of its own when it has
// none. The close picture is larger than the box: drawn at its own size only a corner would show,
// hence "contain".
constexpr std::string_view CLOSE_BUTTONS = R"js((function () {
var homeBtn = document.getElementById('homebtn');
if (homeBtn) homeBtn.onclick = function () { window.location.href = {{close}}; };
var quitBtn = document.getElementById('quitbtn');
if (!quitBtn) {
  quitBtn = document.createElement('div');
  quitBtn.id = 'quitbtn';
  quitBtn.style.backgroundImage = 'url(' + {{picture}} + ')';
  quitBtn.style.backgroundSize = 'contain';
  quitBtn.style.backgroundRepeat = 'no-repeat';
  quitBtn.style.backgroundPosition = 'center';
  quitBtn.style.display = 'block';
  quitBtn.style.width = '60px';
  quitBtn.style.height = '60px';
  quitBtn.style.position = 'absolute';
  quitBtn.style.top = '1%';
  quitBtn.style.right = '1%';
  document.body.appendChild(quitBtn);
}
quitBtn.onclick = function () { window.location.href = {{close}}; };
})();
)js";

// Uses the page's viewport meta tag directly, so the page has to have one.
constexpr std::string_view VIEWPORT =
    R"js(document.querySelector('meta[name=viewport]').setAttribute('content', 'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=0, shrink-to-fit=no, viewport-fit=cover');
)js";

// Each step has its own try block, so a page without the iframe, or one whose iframe may not be
// read, still gets the remaining steps. The poster is set at once on the page's own video, and
// again 500 ms after a click on one of the three named elements, which leaves the iframe time to
// change its content. The resize event at the end makes the page's resize handlers run once more.
constexpr std::string_view ANDROID_VIDEO_FIXES = R"js(try {
  var wfVideo = document.getElementsByClassName('videoAnimVid')[0];
  if (wfVideo) wfVideo.setAttribute('poster', {{poster}});
} catch (e) {}
window.videoPosterHack = function () {
  try {
    var doc = document.getElementsByTagName('iframe')[0].contentWindow.document;
    var video = doc.getElementsByClassName('videoAnimVid')[0];
    if (video) video.setAttribute('poster', {{poster}});
  } catch (e) {}
};
try {
  ['ABC', 'songs', 'goodbye'].forEach(function (id) {
    var el = document.getElementById(id);
    if (el) el.addEventListener('click', function () { setTimeout(window.videoPosterHack, 500); });
  });
} catch (e) {}
setTimeout(function () { window.dispatchEvent(new Event('resize')); }, 500);
)js";

// An HTMLCollection has no forEach of its own, so the array's is borrowed. playsinline keeps a
// video in the page where the platform would otherwise open it fullscreen. The closing call is to
// the page's own function, which must exist.
constexpr std::string_view INLINE_VIDEO_AND_REPLAY =
    R"js(Array.prototype.forEach.call(document.getElementsByTagName('video'), function (v) {
  v.setAttribute('playsinline', '');
});
replayfunction();)js";

// The typed value is sent percent-encoded so it arrives exactly as typed: the message layer
// decodes the query, and a raw "+", "&" or "#" in an address would otherwise be mangled.
constexpr std::string_view PANEL_BUTTONS = R"js(var privacyBtn = panel.querySelector('#privacyBtn');
var sendBtn = panel.querySelector('#sendResBtn');
privacyBtn.onclick = function () { window.location.href = {{privacy}}; };
sendBtn.onclick = function () {
  sendBtn.style.display = 'none';
  privacyBtn.style.display = 'none';
  var input = document.getElementById('emailInput');
  if (input) { window.location.href = {{sendWithEmail}} + 'email=' + encodeURIComponent(input.value); }
  else { window.location.href = {{send}}; }
};
)js";

// Ends with the <div> and <u> still open: resourcePanelScript appends the privacy text and closes
// both. The two ids are the ones PANEL_BUTTONS looks up.
constexpr std::string_view PANEL_SEND_BUTTON =
    R"html(<br><div id="sendResBtn" style="background-image: url(link.png); background-size: contain; background-repeat: no-repeat; background-position: center; width: 95px; height: 80px; cursor: pointer; display: inline-block"></div><div id="privacyBtn" style="font-size: 10pt; cursor: pointer"><u>)html";

// One of the panel's own texts, escaped for HTML, its line breaks as <br>.
std::string panelText(const std::string& text) {
    // Escaping comes before the line breaks are replaced; the other way round the <br> tags would
    // be escaped too and show up as text.
    const std::string escaped = htmlEscape(text);
    std::string html;
    for (const char c : escaped)
        html += c == '\n' ? std::string("<br>") : std::string(1, c);
    return html;
}

// Expects an `entries` array declared earlier in the same function, in the order in which the HTML
// numbers its links: the entry at index 2 belongs to localResLink2. Returning false stops the
// link's own "#" navigation from following the message. The entry is percent-encoded, so a "&" or
// "#" in it stays part of the value.
constexpr std::string_view LINK_BUTTONS = R"js(panel.innerHTML = {{html}};
entries.forEach(function (entry, i) {
  panel.querySelector('#localResLink' + i + ' a').onclick = function () {
    window.location.href = {{open}} + 'url=' + encodeURIComponent(entry);
    return false;
  };
});
)js";

// Hiding only sets display to none, so the iframe keeps its state and the toggle can bring it
// back; closing removes both overlay and toggle. The overlay is appended after the toggle and
// covers it, so the toggle comes into reach once the overlay is hidden. The two buttons share an
// id, which does no harm to the handlers because they are attached through variables, not by
// lookup.
constexpr std::string_view LOCAL_RESOURCE_OVERLAY = R"js((function () {
function box(tag, id, css) {
  var el = document.createElement(tag);
  if (id) el.id = id;
  el.style.cssText = css;
  return el;
}
var toggle = box('div', 'resShowBtn', 'background-image: url(toggleRes.png); background-size: cover; display: block; width: 4.5%; height: 7%; position: absolute; top: 0%; left: 71%');
document.body.appendChild(toggle);
var overlay = box('div', 'resIframeDiv', 'position: absolute; top: 0; left: 0; width: 100%; height: 100%');
var dimmer = box('div', '', 'position: absolute; width: 100%; height: 100%; background: black; opacity: 0.5');
var frame = box('iframe', 'resIframe', 'position: absolute; width: 90%; height: 100%; top: 0%; left: 5%');
frame.src = {{url}};
var closeBtn = box('div', 'resCloseBtn', 'background-image: url(close.png); background-size: cover; display: block; width: 40px; height: 40px; position: absolute; top: 2%; right: 6%');
var hideBtn = box('div', 'resCloseBtn', 'background-image: url(toggleRes.png); background-size: cover; display: block; width: 40px; height: 40px; position: absolute; top: 2%; left: 6%');
overlay.appendChild(dimmer);
overlay.appendChild(frame);
overlay.appendChild(closeBtn);
overlay.appendChild(hideBtn);
document.body.appendChild(overlay);
closeBtn.onclick = function () { overlay.remove(); toggle.remove(); };
hideBtn.onclick = dimmer.onclick = function () { overlay.style.display = 'none'; };
toggle.onclick = function () { overlay.style.display = 'block'; };
})();
)js";

// Set on window rather than inside the panel function, so the retry button's handler can reach it
// by name when clicked.
constexpr std::string_view RETRY_PANEL =
    R"js(window.restartPanel = function () { window.location.href = {{refresh}}; };
)js";

// The HTML must be in place before the button is looked up, since the lookup searches the new
// content.
constexpr std::string_view RETRY_BUTTON = R"js(panel.innerHTML = {{html}};
panel.querySelector('#retrySendResource').onclick = function () { window.restartPanel(); };
)js";

}  // namespace

// Can be run again on the same page: assigning onclick replaces the previous handler, and a quit
// button added earlier is found by its id instead of being added twice.
std::string closeButtonsScript(std::string_view closePicture) {
    return fillScript(CLOSE_BUTTONS, {{"close", messageUrl("close-web-view")}, {"picture", closePicture}});
}

// The order counts: buttons, viewport and, on Android, the video posters are set up before the
// last part calls the page's replay function.
std::string pageFinishedScript(bool android) {
    std::string s = closeButtonsScript("close.png") + std::string(VIEWPORT);
    if (android)
        s += fillScript(ANDROID_VIDEO_FIXES, {{"poster", POSTER_IMAGE}});
    s += INLINE_VIDEO_AND_REPLAY;
    return s;
}

// Builds one of two panels. With a known address it shows that address and has no input field;
// otherwise it asks for one. The send button's script tells them apart by looking for emailInput:
// when found, the typed value travels in the message, and when not, the message goes without
// arguments.
std::string resourcePanelScript(const std::optional<std::string>& storedEmail) {
    // Stored text without "@" counts as no address, so the reader is asked again.
    const bool known = storedEmail && storedEmail->find('@') != std::string::npos;
    std::string html(CLOSE_CONTROL);
    if (known) {
        html +=
            "<br>" +
            panelText(tr("Teaching Resources for this reader will be sent to the following email address:")) +
            "<br>" + htmlEscape(*storedEmail) + "<br>";
    } else {
        html += panelText(tr("Please enter the email to send the\nTeaching Resources to:")) +
                R"html(<br><br><input type="text" id="emailInput" style="text-align: center"><br><br>)html";
    }
    html += panelText(tr("Press the email icon to send."));
    html += std::string(PANEL_SEND_BUTTON) + panelText(tr("Data Privacy")) + "</u></div>";

    std::string body = panelStyle("20px");
    // Assigning innerHTML creates the elements, so the snippets that place the close control and
    // attach the buttons have to follow it.
    body += fillScript("panel.innerHTML = {{html}};\n", {{"html", html}});
    body += PLACE_CLOSE_CONTROL;
    // sendWithEmail ends in "?" because the script appends "email=" and the value straight after
    // it.
    body += fillScript(PANEL_BUTTONS, {{"privacy", messageUrl("show-privacy-policy")},
                                       {"sendWithEmail", messageUrl("send-reader-resource?")},
                                       {"send", messageUrl("send-reader-resource")}});
    return inPanel(body);
}

// "books/abc/song.pdf" is shown as "song.pdf"; an entry without "/" is shown whole, and one that
// ends in "/" gives an empty text.
std::string resourceLinkText(std::string_view entry) {
    const size_t slash = entry.rfind('/');
    return std::string(slash == std::string_view::npos ? entry : entry.substr(slash + 1));
}

std::string resourceLinksScript(const std::vector<std::string>& entries) {
    const int n = static_cast<int>(entries.size());
    std::string html(CLOSE_CONTROL);
    // Centres a short list vertically.
    if (7 - n > 1) {
        // Two entries get (7 - 2) / 2 = 2 blank lines and five get 1; from six entries on there
        // are none.
        for (int i = 0; i < (7 - n) / 2; ++i)
            html += "<br>";
    }
    std::string list = "[";
    for (int i = 0; i < n; ++i) {
        html += "<br><div class=\"resourceclose\" id=\"localResLink" + std::to_string(i) +
                "\" style=\"font-size: 18pt; cursor: pointer\"><a href=\"#\">" +
                htmlEscape(resourceLinkText(entries[static_cast<size_t>(i)])) + "</a></div>";
        // The same entry is written twice in different forms: its last part escaped for HTML as
        // the visible text, and the full entry as a script literal for the message.
        list += (i ? ", " : "") + jsStringLiteral(entries[static_cast<size_t>(i)]);
    }
    html += "<br>";
    list += "]";

    std::string body = panelStyle("18px");
    // Declared ahead of LINK_BUTTONS, whose loop reads it.
    body += "var entries = " + list + ";\n";
    body += fillScript(LINK_BUTTONS, {{"html", html}, {"open", messageUrl("open-local-resource?")}});
    body += PLACE_CLOSE_CONTROL;
    return inPanel(body);
}

std::string hideResourcesButtonScript() {
    return "document.getElementById('resourcesbtn').style.display = 'none';";
}

std::string localResourceOverlayScript(const std::string& url) {
    return fillScript(LOCAL_RESOURCE_OVERLAY, {{"url", url}});
}

// The close control here has an id of its own and carries its position in its style, so
// PLACE_CLOSE_CONTROL is not needed. The message and the address come from outside and are escaped
// before they join the HTML.
std::string resourceSentScript(const std::string& message, const std::string& email) {
    const std::string html =
        R"html(<div class="close resourceclose" id="closeResBtn" style="top: 28%; right: 20%"></div>)html" +
        panelText(tr("Resource request sent!")) + "<br><br>" + htmlEscape(message) + "<br><br>" +
        htmlEscape(email) + "<br>";
    return inPanel(fillScript("panel.innerHTML = {{html}};\n", {{"html", html}}));
}

std::string resourceFailedScript(const std::string& email) {
    const std::string html =
        "<br>" + panelText(tr("There is an error sending resources to")) + "<br><br>" + htmlEscape(email) +
        "<br><br>" + panelText(tr("Please try again.")) +
        R"html(<br><br><button id="retrySendResource" type="button" style="padding: 10px">)html" +
        panelText(tr("Ok")) + "</button>";

    // The refresh function is defined first and outside the panel wrapper, so it is set even on a
    // page without a panel.
    return fillScript(RETRY_PANEL, {{"refresh", messageUrl("refresh-resource-panel")}}) +
           inPanel(fillScript(RETRY_BUTTON, {{"html", html}}));
}

}  // namespace wf
