/*
 * Reads whole files into memory, turns their bytes into UTF-8 text or lines, and writes text back
 * through an atomic replace. A read goes from the raw bytes to the check for a byte-order mark,
 * which picks a converter, and on to the line splitter when a list is wanted. A failed raw read is
 * passed up and skips the later steps; decoding reports no failure of its own, since broken input
 * turns into replacement characters. No state is kept between calls.
 */
#include "services/text_files.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace wf {

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate; the converters replace others first,
// as nothing is checked here. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Broken sequences (a lone surrogate, an odd last byte) become U+FFFD rather than ending the read.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    constexpr char32_t REPLACEMENT = 0xFFFD;
    // Reads bytes i and i + 1, so the caller checks first that both exist. They pass through
    // unsigned char because a signed char would spread its sign bit over the upper bits of the
    // unit.
    auto unit = [&](std::size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>((hi << 8) | lo);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        // A high surrogate is joined only when a whole second unit follows. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Steps over the low half; the loop's own step covers the high one.
                i += 2;
                continue;
            }
        }
        // An unpaired high surrogate uses up only its own two bytes. The unit after it is read
        // again on the next turn, so an ordinary letter there is kept.
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? REPLACEMENT : u);
    }
    if (i < bytes.size())
        appendUtf8(out, REPLACEMENT);
    return out;
}

// Code points beyond Unicode, surrogates and a short last unit become U+FFFD as in UTF-16.
std::string utf32ToUtf8(std::string_view bytes, bool bigEndian) {
    constexpr char32_t REPLACEMENT = 0xFFFD;
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        char32_t cp = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // The most significant byte comes first in either order: in little-endian input that
            // is the one at i + 3, when k is 0.
            const auto byte = static_cast<unsigned char>(bytes[bigEndian ? i + k : i + 3 - k]);
            cp = (cp << 8) | byte;
        }
        const bool valid = cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        appendUtf8(out, valid ? cp : REPLACEMENT);
    }
    if (i < bytes.size())
        appendUtf8(out, REPLACEMENT);
    return out;
}

// The descriptor is closed by hand on the error return and after the loop, so a new return in
// between has to close it too.
Result<std::string> readAll(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return systemError("Cannot read " + fileName, errno);
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        // A short read is fine, as just n bytes are appended. One interrupted by a signal gives -1
        // with EINTR and is tried again.
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // Built before the close, which may overwrite errno.
            Error failed = systemError("Cannot read " + fileName, errno);
            ::close(fd);
            return failed;
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::string decodeTextBytes(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    // The UTF-32 little-endian mark begins with the UTF-16 one, so it is asked first.
    if (bytes.starts_with("\xFF\xFE\0\0"sv))
        return utf32ToUtf8(bytes.substr(4), false);
    // The sv suffix keeps the zero bytes. As a plain C string this mark would be empty and match
    // any text, and the little-endian one above would shrink to the UTF-16 mark.
    if (bytes.starts_with("\0\0\xFE\xFF"sv))
        return utf32ToUtf8(bytes.substr(4), true);
    if (bytes.starts_with("\xFF\xFE"))
        return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16ToUtf8(bytes.substr(2), true);
    return std::string(bytes);
}

// "a\r\nb\n\nc" gives "a", "b", "" and "c"; an empty text gives no lines.
std::vector<std::string> splitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // A "\r\n" pair is passed as one ending, or its "\n" would add an empty line. The bound is
        // tested before the byte after "\r" is looked at.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // The error-code form does not throw, and `ec` needs no look because false already covers a
    // failure.
    return std::filesystem::is_regular_file(path, ec);
}

Result<std::string> readTextFile(const std::string& fileName) {
    Result<std::string> bytes = readAll(fileName);
    if (!bytes)
        return bytes;
    return decodeTextBytes(*bytes);
}

Result<std::vector<std::string>> readTextFileToList(const std::string& fileName) {
    Result<std::string> text = readTextFile(fileName);
    // The two results hold different value types, so the failure is taken out and wrapped anew.
    if (!text)
        return text.failure();
    return splitTextLines(*text);
}

// Lines without breaks of their own come back from splitTextLines as they were, empty ones
// included.
std::string textOfLines(const std::vector<std::string>& L) {
    std::string content;
    for (const std::string& line : L) {
        content += line;
        content += '\n';
    }
    return content;
}

Result<> writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) {
    return writeFileAtomically(fileName, textOfLines(L));
}

Result<> writeToTextFile(std::string_view txt, const std::string& fileName) {
    return writeFileAtomically(fileName, txt);
}

}  // namespace wf
