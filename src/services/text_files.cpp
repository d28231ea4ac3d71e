#include "services/text_files.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace wf {

namespace {

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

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
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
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

bool readAll(const std::string& fileName, std::string& bytes, std::error_code& ec) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = lastError();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ec = lastError();
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

void replaceFile(std::string_view content, const std::string& fileName, std::error_code& ec) {
    ec = writeFileAtomically(fileName, content);
}

template <typename F>
auto orThrow(const char* what, const std::string& fileName, F&& f) {
    std::error_code ec;
    auto result = f(ec);
    if (ec)
        throw std::filesystem::filesystem_error(what, fileName, ec);
    return result;
}

}  // namespace

std::string decodeTextBytes(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    // The UTF-32 little-endian mark begins with the UTF-16 one, so it is asked first.
    if (bytes.starts_with("\xFF\xFE\0\0"sv))
        return utf32ToUtf8(bytes.substr(4), false);
    if (bytes.starts_with("\0\0\xFE\xFF"sv))
        return utf32ToUtf8(bytes.substr(4), true);
    if (bytes.starts_with("\xFF\xFE"))
        return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16ToUtf8(bytes.substr(2), true);
    return std::string(bytes);
}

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
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string readTextFile(const std::string& fileName, std::error_code& ec) {
    ec.clear();
    std::string bytes;
    if (!readAll(fileName, bytes, ec))
        return {};
    return decodeTextBytes(bytes);
}

std::string readTextFile(const std::string& fileName) {
    return orThrow("readTextFile", fileName, [&](std::error_code& ec) { return readTextFile(fileName, ec); });
}

std::vector<std::string> readTextFileToList(const std::string& fileName, std::error_code& ec) {
    std::string text = readTextFile(fileName, ec);
    if (ec)
        return {};
    return splitTextLines(text);
}

std::vector<std::string> readTextFileToList(const std::string& fileName) {
    return orThrow("readTextFileToList", fileName,
                   [&](std::error_code& ec) { return readTextFileToList(fileName, ec); });
}

void writeToTextFile(const std::vector<std::string>& L, const std::string& fileName, std::error_code& ec) {
    std::string content;
    for (const std::string& line : L) {
        content += line;
        content += '\n';
    }
    replaceFile(content, fileName, ec);
}

void writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) {
    orThrow("writeToTextFile", fileName, [&](std::error_code& ec) {
        writeToTextFile(L, fileName, ec);
        return 0;
    });
}

void writeToTextFile(std::string_view txt, const std::string& fileName, std::error_code& ec) {
    replaceFile(txt, fileName, ec);
}

void writeToTextFile(std::string_view txt, const std::string& fileName) {
    orThrow("writeToTextFile", fileName, [&](std::error_code& ec) {
        writeToTextFile(txt, fileName, ec);
        return 0;
    });
}

}  // namespace wf
