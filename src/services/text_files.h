#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace wf {

// The small text-file operations of the screens. Each comes in the two forms std::filesystem
// uses: one that sets `ec` and one that throws std::filesystem::filesystem_error. Callers in
// another component use the `ec` form, since nothing is thrown across components.

// The whole file as UTF-8. A byte-order mark (UTF-8, UTF-16 LE or UTF-16 BE) selects the
// encoding and is not part of the text; without one the bytes are taken as UTF-8, unchanged.
std::string readTextFile(const std::string& fileName, std::error_code& ec);
std::string readTextFile(const std::string& fileName);

// The file's lines, decoded as readTextFile does. A line ends at "\n", "\r" or "\r\n"; a last
// line without an ending counts, an ending at the very end adds no empty line.
std::vector<std::string> readTextFileToList(const std::string& fileName, std::error_code& ec);
std::vector<std::string> readTextFileToList(const std::string& fileName);

// Replace the file with the lines, each followed by "\n", or with `txt` exactly. The new content
// is written to a temporary file in the same folder, synced and renamed over the target, so the
// target holds either its old or its new content, never a part: `files.txt` marks a reader as
// installed. The folder must exist; when it does not, nothing is created and `ec` says so.
void writeToTextFile(const std::vector<std::string>& L, const std::string& fileName, std::error_code& ec);
void writeToTextFile(const std::vector<std::string>& L, const std::string& fileName);
void writeToTextFile(std::string_view txt, const std::string& fileName, std::error_code& ec);
void writeToTextFile(std::string_view txt, const std::string& fileName);

// The decoding and line rules above, for text already in memory.
std::string decodeTextBytes(std::string_view bytes);
std::vector<std::string> splitTextLines(std::string_view text);

}  // namespace wf
