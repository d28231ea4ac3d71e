#pragma once

#include <string>
#include <string_view>

#include "catalogue/reader_data.h"

namespace wf {

class Preferences;

// How a reader's name becomes a folder name: twelve characters are dropped (". ? ' ’ , \" $ % ~ @
// # |"), everything else stays as it is.
std::string removeIllegalChars(std::string_view s);

// How a catalogue path becomes part of an archive URL: only " ", "?" and "!" are escaped, because
// that is how the bucket's objects are named; "/" stays a separator and other letters pass as they are.
std::string UrlEncode(std::string_view s);

// True when the version stored for this reader at installation equals its catalogue version.
bool matchStoredReaderVerWithManifest(const ReaderData& readerData, const Preferences& preferences);

// The two names inside a reader id: the level (first part) and the reader (second part; empty when
// the id has no "/").
struct ReaderIdParts {
    std::string levelName;
    std::string readerName;
};
ReaderIdParts splitReaderId(std::string_view id);

}  // namespace wf
