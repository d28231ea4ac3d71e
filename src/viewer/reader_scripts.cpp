#include "viewer/reader_scripts.h"

#include "viewer/script_text.h"

namespace wf {

namespace {

const std::string PREFIX(MESSAGE_URL_PREFIX);

// A statement that sends a message; `argsExpr` is a script expression for the query, or empty.
std::string sendMessage(std::string_view name, const std::string& argsExpr = {}) {
    std::string target = jsStringLiteral(PREFIX + std::string(name) + (argsExpr.empty() ? "" : "?"));
    if (!argsExpr.empty())
        target += " + " + argsExpr;
    return "window.location.href = " + target + ";";
}

// Opens a function body that works on the first teaching-resources panel, or leaves at once.
const char* PANEL_PROLOGUE =
    "var panels = document.getElementsByClassName('modal-content');\n"
    "if (panels.length === 0) return;\n"
    "var panel = panels[0];\n";

std::string panelStyle(const char* fontSize) {
    return std::string(
               "panel.style.margin = '7% auto';\n"
               "panel.style.width = '40%';\n"
               "panel.style.height = '40%';\n"
               "panel.style.padding = '12%';\n"
               "panel.style.border = 'none';\n"
               "panel.style.textAlign = 'center';\n"
               "panel.style.backgroundImage = 'url(panel.png)';\n"
               "panel.style.backgroundSize = '100% 100%';\n"
               "panel.style.backgroundRepeat = 'no-repeat';\n"
               "panel.style.backgroundColor = 'rgba(0, 0, 0, 0)';\n"
               "panel.style.fontSize = '") +
           fontSize + "';\n";
}

const char* CLOSE_CONTROL = "<div class=\"close resourceclose\" id=\"resCloseBtn\"></div>";

// The close control is looked up inside the panel: resource overlays carry the same id.
const char* PLACE_CLOSE_CONTROL =
    "var closeCtl = panel.querySelector('#resCloseBtn');\n"
    "closeCtl.style.top = '28%';\n"
    "closeCtl.style.right = '20%';\n";

std::string inPanel(const std::string& body) {
    return "(function () {\n" + std::string(PANEL_PROLOGUE) + body + "})();\n";
}

const char* POSTER_IMAGE = "../../../../../../images/ui/scene_00_ani.png";

}  // namespace

std::string pageFinishedScript(bool android) {
    const std::string close = "function () { " + sendMessage("close-web-view") + " }";
    std::string s;
    s += "(function () {\n"
         "var homeBtn = document.getElementById('homebtn');\n"
         "if (homeBtn) homeBtn.onclick = " +
         close +
         ";\n"
         "})();\n";
    s += "(function () {\n"
         "var quitBtn = document.getElementById('quitbtn');\n"
         "if (!quitBtn) {\n"
         "  quitBtn = document.createElement('div');\n"
         "  quitBtn.id = 'quitbtn';\n"
         "  quitBtn.style.backgroundImage = 'url(close.png)';\n"
         // The built-in picture is larger than the box; drawn at its own size only a corner shows.
         "  quitBtn.style.backgroundSize = 'contain';\n"
         "  quitBtn.style.backgroundRepeat = 'no-repeat';\n"
         "  quitBtn.style.backgroundPosition = 'center';\n"
         "  quitBtn.style.display = 'block';\n"
         "  quitBtn.style.width = '60px';\n"
         "  quitBtn.style.height = '60px';\n"
         "  quitBtn.style.position = 'absolute';\n"
         "  quitBtn.style.top = '1%';\n"
         "  quitBtn.style.right = '1%';\n"
         "  document.body.appendChild(quitBtn);\n"
         "}\n"
         "quitBtn.onclick = " +
         close +
         ";\n"
         "})();\n";
    s += "document.querySelector('meta[name=viewport]').setAttribute('content', 'width=device-width, "
         "initial-scale=1.0, maximum-scale=1.0, user-scalable=0, shrink-to-fit=no, viewport-fit=cover');\n";
    if (android) {
        const std::string poster = jsStringLiteral(POSTER_IMAGE);
        s += "try {\n"
             "  var wfVideo = document.getElementsByClassName('videoAnimVid')[0];\n"
             "  if (wfVideo) wfVideo.setAttribute('poster', " +
             poster +
             ");\n"
             "} catch (e) {}\n";
        s += "window.videoPosterHack = function () {\n"
             "  try {\n"
             "    var doc = document.getElementsByTagName('iframe')[0].contentWindow.document;\n"
             "    var video = doc.getElementsByClassName('videoAnimVid')[0];\n"
             "    if (video) video.setAttribute('poster', " +
             poster +
             ");\n"
             "  } catch (e) {}\n"
             "};\n";
        s += "try {\n"
             "  ['ABC', 'songs', 'goodbye'].forEach(function (id) {\n"
             "    var el = document.getElementById(id);\n"
             "    if (el) el.addEventListener('click', function () { setTimeout(window.videoPosterHack, "
             "500); });\n"
             "  });\n"
             "} catch (e) {}\n";
        s += "setTimeout(function () { window.dispatchEvent(new Event('resize')); }, 500);\n";
    }
    s += "Array.prototype.forEach.call(document.getElementsByTagName('video'), function (v) {\n"
         "  v.setAttribute('playsinline', '');\n"
         "});\n";
    s += "replayfunction();";
    return s;
}

std::string resourcePanelScript(const std::optional<std::string>& storedEmail) {
    const bool known = storedEmail && storedEmail->find('@') != std::string::npos;
    std::string html = CLOSE_CONTROL;
    if (known) {
        html += "<br>Teaching Resources for this reader will be sent to the following email address:<br>" +
                htmlEscape(*storedEmail) + "<br>";
    } else {
        html +=
            "Please enter the email to send the<br>Teaching Resources to:<br><br>"
            "<input type=\"text\" id=\"emailInput\" style=\"text-align: center\"><br><br>";
    }
    html +=
        "Press the email icon to send.<br>"
        "<div id=\"sendResBtn\" style=\"background-image: url(link.png); background-size: contain; "
        "background-repeat: no-repeat; background-position: center; width: 95px; height: 80px; "
        "cursor: pointer; display: inline-block\"></div>"
        "<div id=\"privacyBtn\" style=\"font-size: 10pt; cursor: pointer\"><u>Data Privacy</u></div>";

    // The typed value is sent percent-encoded so it arrives exactly as typed: the message layer
    // decodes the query, and a raw "+", "&" or "#" in an address would otherwise be mangled.
    std::string body = panelStyle("20px");
    body += "panel.innerHTML = " + jsStringLiteral(html) + ";\n";
    body += PLACE_CLOSE_CONTROL;
    body +=
        "var privacyBtn = panel.querySelector('#privacyBtn');\n"
        "var sendBtn = panel.querySelector('#sendResBtn');\n"
        "privacyBtn.onclick = function () { " +
        sendMessage("show-privacy-policy") +
        " };\n"
        "sendBtn.onclick = function () {\n"
        "  sendBtn.style.display = 'none';\n"
        "  privacyBtn.style.display = 'none';\n"
        "  var input = document.getElementById('emailInput');\n"
        "  if (input) { " +
        sendMessage("send-reader-resource", "'email=' + encodeURIComponent(input.value)") +
        " }\n"
        "  else { " +
        sendMessage("send-reader-resource") +
        " }\n"
        "};\n";
    return inPanel(body);
}

std::string resourceLinkText(std::string_view entry) {
    const size_t slash = entry.rfind('/');
    return std::string(slash == std::string_view::npos ? entry : entry.substr(slash + 1));
}

std::string resourceLinksScript(const std::vector<std::string>& entries) {
    const int n = static_cast<int>(entries.size());
    std::string html = CLOSE_CONTROL;
    // Centres a short list vertically.
    if (7 - n > 1) {
        for (int i = 0; i < (7 - n) / 2; ++i)
            html += "<br>";
    }
    std::string list = "[";
    for (int i = 0; i < n; ++i) {
        html += "<br><div class=\"resourceclose\" id=\"localResLink" + std::to_string(i) +
                "\" style=\"font-size: 18pt; cursor: pointer\"><a href=\"#\">" +
                htmlEscape(resourceLinkText(entries[static_cast<size_t>(i)])) + "</a></div>";
        list += (i ? ", " : "") + jsStringLiteral(entries[static_cast<size_t>(i)]);
    }
    html += "<br>";
    list += "]";

    std::string body = panelStyle("18px");
    body += "panel.innerHTML = " + jsStringLiteral(html) + ";\n";
    body += "var entries = " + list + ";\n";
    body +=
        "entries.forEach(function (entry, i) {\n"
        "  panel.querySelector('#localResLink' + i + ' a').onclick = function () {\n"
        "    " +
        sendMessage("open-local-resource", "'url=' + encodeURIComponent(entry)") +
        "\n"
        "    return false;\n"
        "  };\n"
        "});\n";
    body += PLACE_CLOSE_CONTROL;
    return inPanel(body);
}

std::string hideResourcesButtonScript() {
    return "document.getElementById('resourcesbtn').style.display = 'none';";
}

std::string localResourceOverlayScript(const std::string& url) {
    return "(function () {\n"
           "function box(tag, id, css) {\n"
           "  var el = document.createElement(tag);\n"
           "  if (id) el.id = id;\n"
           "  el.style.cssText = css;\n"
           "  return el;\n"
           "}\n"
           "var toggle = box('div', 'resShowBtn', 'background-image: url(toggleRes.png); background-size: "
           "cover; "
           "display: block; width: 4.5%; height: 7%; position: absolute; top: 0%; left: 71%');\n"
           "document.body.appendChild(toggle);\n"
           "var overlay = box('div', 'resIframeDiv', 'position: absolute; top: 0; left: 0; width: 100%; "
           "height: 100%');\n"
           "var dimmer = box('div', '', 'position: absolute; width: 100%; height: 100%; background: black; "
           "opacity: 0.5');\n"
           "var frame = box('iframe', 'resIframe', 'position: absolute; width: 90%; height: 100%; top: 0%; "
           "left: 5%');\n"
           "frame.src = " +
           jsStringLiteral(url) +
           ";\n"
           "var closeBtn = box('div', 'resCloseBtn', 'background-image: url(close.png); background-size: "
           "cover; "
           "display: block; width: 40px; height: 40px; position: absolute; top: 2%; right: 6%');\n"
           "var hideBtn = box('div', 'resCloseBtn', 'background-image: url(toggleRes.png); background-size: "
           "cover; display: block; width: 40px; height: 40px; position: absolute; top: 2%; left: 6%');\n"
           "overlay.appendChild(dimmer);\n"
           "overlay.appendChild(frame);\n"
           "overlay.appendChild(closeBtn);\n"
           "overlay.appendChild(hideBtn);\n"
           "document.body.appendChild(overlay);\n"
           "closeBtn.onclick = function () { overlay.remove(); toggle.remove(); };\n"
           "hideBtn.onclick = dimmer.onclick = function () { overlay.style.display = 'none'; };\n"
           "toggle.onclick = function () { overlay.style.display = 'block'; };\n"
           "})();\n";
}

std::string resourceSentScript(const std::string& message, const std::string& email) {
    const std::string html =
        "<div class=\"close resourceclose\" id=\"closeResBtn\" style=\"top: 28%; right: 20%\"></div>"
        "Resource request sent!<br><br>" +
        htmlEscape(message) + "<br><br>" + htmlEscape(email) + "<br>";
    return inPanel("panel.innerHTML = " + jsStringLiteral(html) + ";\n");
}

std::string resourceFailedScript(const std::string& email) {
    const std::string html =
        "<br>There is an error sending resources to<br><br>" + htmlEscape(email) +
        "<br><br>Please try again.<br><br>"
        "<button id=\"retrySendResource\" type=\"button\" style=\"padding: 10px\">Ok</button>";
    return "window.restartPanel = function () { " + sendMessage("refresh-resource-panel") + " };\n" +
           inPanel("panel.innerHTML = " + jsStringLiteral(html) +
                   ";\n"
                   "panel.querySelector('#retrySendResource').onclick = function () { window.restartPanel(); "
                   "};\n");
}

}  // namespace wf
