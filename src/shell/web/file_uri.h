#pragma once

#include <filesystem>
#include <string>

namespace wf {

// The shell's one conversion between local files and the URLs its web views load, GLib's.
// The app hands a view a file page as "file://" + an absolute path with nothing escaped (and asks
// for the escaping to be done); GLib's filename-to-URI conversion escapes that path, so blanks,
// "#", "%" and non-ASCII names all reach the file they name.

// What a view loads for `url`: the URL itself when `skipEncoding`, otherwise escaped. URLs of
// other schemes keep the characters that give them their shape.
std::string loadableUrl(const std::string& url, bool skipEncoding);

// The local file that an escaped file URL names, or an empty path for any other URL.
std::filesystem::path localFileOf(const std::string& escapedUrl);

// The URL the app hands to load() for a local file: "file://" + its absolute, normal path.
std::string pageUrlForPath(const std::filesystem::path& path);

}  // namespace wf
