#pragma once

namespace wf {

// The content kinds the left menu picks, by its buttons' order.
inline constexpr int CONTENT_READERS = 0;
inline constexpr int CONTENT_FLASHCARDS = 1;
inline constexpr int CONTENT_SONGS = 2;

// The pages a tap on a cover opens, relative to the reader folder.
inline constexpr const char* READER_PAGE = "/index.html";
inline constexpr const char* FLASHCARDS_PAGE = "/assets/pages/flashcards/index.html";
inline constexpr const char* ABC_SONG_PAGE = "/assets/pages/abc/song_as_sent/U01/P28/2/index.html";
inline constexpr const char* OWN_SONG_PAGE = "/assets/pages/songs/song_as_sent/U01/P28/2/index.html";
inline constexpr const char* GOODBYE_SONG_PAGE = "/assets/pages/goodbye/song_as_sent/U01/P28/2/index.html";
inline constexpr float READER_ASPECT = 1.67f;

}  // namespace wf
