#pragma once

#include "engine/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace wf {

// The small text-file operations of the screens. A failure names the file and the system's
// reason, and is ErrorKind::DiskFull when the device has no room left.

// The whole file as UTF-8. A byte-order mark (UTF-8, UTF-16 LE or UTF-16 BE) selects the
// encoding and is not part of the text; without one the bytes are taken as UTF-8, unchanged.
Result<std::string> readTextFile(const std::string& fileName);

// The file's lines, decoded as readTextFile does. A line ends at "\n", "\r" or "\r\n"; a last
// line without an ending counts, an ending at the very end adds no empty line.
Result<std::vector<std::string>> readTextFileToList(const std::string& fileName);

// Replace the file with the lines, each followed by "\n", or with `txt` exactly. The new content
// is written to a temporary file in the same folder, synced and renamed over the target, so the
// target holds either its old or its new content, never a part: `files.txt` marks a reader as
// installed. The folder must exist; when it does not, nothing is created and the write fails.
Result<> writeToTextFile(const std::vector<std::string>& L, const std::string& fileName);
// What writeToTextFile writes for the lines.
std::string textOfLines(const std::vector<std::string>& L);
Result<> writeToTextFile(std::string_view txt, const std::string& fileName);

// Whether `path` names a regular file, following links; false when that cannot be told.
bool fileExists(const std::string& path);

// The decoding and line rules above, for text already in memory.
std::string decodeTextBytes(std::string_view bytes);
std::vector<std::string> splitTextLines(std::string_view text);

}  // namespace wf
