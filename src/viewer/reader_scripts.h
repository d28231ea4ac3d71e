#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// The scripts the viewer evaluates in a reader page. Every text from outside (addresses, service
// messages, resource entries, URLs) enters a script only as a JavaScript string literal, and as
// HTML-escaped text where it is shown, so no value can end its string or the script.

// Pages reach the app by navigating to "wrenfold://NAME?ARGS"; the web view layer turns those
// navigations into messages.
inline constexpr std::string_view MESSAGE_URL_PREFIX = "wrenfold://";

// The page's home button and its quit button (added where the page has none, showing
// `closePicture`, a URL relative to the page) both send the close message.
std::string closeButtonsScript(std::string_view closePicture);

// Run after every page load: close controls, viewport, the Android video fixes when `android`,
// inline video, and last the page's own replayfunction(). A page without a viewport element or
// without replayfunction stops the script at that point, as the reader content expects.
std::string pageFinishedScript(bool android);

// The teaching-resources panel as an e-mail form. `storedEmail` is the remembered address, shown
// instead of the input when it holds "@".
std::string resourcePanelScript(const std::optional<std::string>& storedEmail);

// The panel as a list of links to the reader's own resource pages, in catalogue order.
std::string resourceLinksScript(const std::vector<std::string>& entries);
// Hides the page's resources button; run after the links script when there are no entries.
std::string hideResourcesButtonScript();

// A new overlay showing `url` in a frame above the page, with its own show-again button.
std::string localResourceOverlayScript(const std::string& url);

// The panel after the service accepted the request, and after the request failed.
std::string resourceSentScript(const std::string& message, const std::string& email);
std::string resourceFailedScript(const std::string& email);

// The text shown for a resource entry: the part after its last "/".
std::string resourceLinkText(std::string_view entry);

}  // namespace wf
