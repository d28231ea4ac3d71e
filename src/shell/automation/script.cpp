/*
 * Reads an automation script, one command a line, into a list of ScriptCommand values. loadScript
 * reads the file and parseScript cuts it into lines, strips blanks and comments and hands each
 * remaining line to parseLine, which picks the command by its first word and checks its arguments.
 * The whole text is parsed before anything is returned, so a mistake on the last line is reported
 * before the first command could run.
 */
#include "shell/automation/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace wf {

namespace {

// Strips "\r" too, so scripts with Windows line ends parse the same. The result is a view into the
// caller's text.
std::string_view trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::optional<double> parseSeconds(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number, so "5s" is refused. The test is written as !(v >= 0)
    // because it also turns away NaN, which from_chars accepts and v < 0 would let through.
    if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0))
        return std::nullopt;
    return v;
}

// A signed number of canvas units.
std::optional<double> parseUnits(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Negative values pass, unlike in parseSeconds; infinities and NaN do not.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Splits off one argument: a "quoted text" (with \" and \\ inside) or a run without blanks.
// Returns false for an unterminated quote.
bool takeArgument(std::string_view& rest, std::string& out) {
    rest = trim(rest);
    out.clear();
    if (!rest.empty() && rest.front() == '"') {
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
                out += rest[++i];
            } else if (rest[i] == '"') {
                // `rest` now starts at the next argument, which lets the caller go on from there
                // or test it for leftovers.
                rest = trim(rest.substr(i + 1));
                return true;
            } else {
                out += rest[i];
            }
        }
        return false;
    }
    // An empty `rest` also ends here and returns true with an empty argument, so callers that need
    // one must test for it.
    const size_t end = rest.find_first_of(" \t");
    out.assign(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : trim(rest.substr(end));
    return true;
}

// The line without a trailing comment: a "#" with a blank before it and a blank or the end after
// it, outside quotes.
std::string_view withoutComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Steps over the escaped character, so a \" inside quotes does not end them.
        if (quoted && c == '\\' && i + 1 < line.size()) {
            ++i;
        } else if (c == '"') {
            // After an unterminated quote the rest of the line counts as quoted, and no comment is
            // cut from it.
            quoted = !quoted;
        } else if (!quoted && c == '#' && i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t') &&
                   (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) {
            return trim(line.substr(0, i));
        }
    }
    // A "#" that touches other text is kept, which protects index steps in paths: "tap Menu/#2"
    // and "tap #2" stay whole, while "tap Menu # open it" becomes "tap Menu". A "#" at the very
    // start is left to parseScript.
    return line;
}

// The whole rest of the line as one argument; quotes around all of it are removed.
bool takeRest(std::string_view rest, std::string& out) {
    rest = trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        // Works on a copy, because the quotes may cover only the first part. For "Old" Menu/Item
        // something is left after the closing quote, so the whole text is taken as it stands,
        // quotes included.
        std::string_view r = rest;
        if (!takeArgument(r, out))
            return false;
        if (r.empty())
            return true;
    }
    out.assign(rest);
    return true;
}

// Expects a trimmed line that is not empty. On an error `cmd` may be half filled and must be
// dropped, as parseScript does.
Result<> parseLine(std::string_view line, ScriptCommand& cmd) {
    const size_t split = line.find_first_of(" \t");
    const std::string_view name = line.substr(0, split);
    std::string_view rest = split == std::string_view::npos ? std::string_view{} : trim(line.substr(split));
    using K = ScriptCommand::Kind;

    if (name == "wait") {
        cmd.kind = K::Wait;
        const auto s = parseSeconds(rest);
        if (!s)
            return Error{"wait needs a number of seconds, got \"" + std::string(rest) + "\""};
        cmd.seconds = *s;
    } else if (name == "wait-log") {
        cmd.kind = K::WaitLog;
        cmd.seconds = DEFAULT_WAIT_LOG_TIMEOUT;
        // The quoted form separates text and time-out clearly: with "took 5" in quotes the 5
        // belongs to the text, and only what follows the closing quote is read as seconds.
        if (!rest.empty() && rest.front() == '"') {
            if (!takeArgument(rest, cmd.text))
                return Error{"wait-log has an unterminated quote"};
            if (!rest.empty()) {
                const auto s = parseSeconds(rest);
                if (!s)
                    return Error{"wait-log time-out is not a number: \"" + std::string(rest) + "\""};
                cmd.seconds = *s;
            }
        } else {
            // Without quotes a number as the last word is the time-out: "wait-log Scene ready 5"
            // waits up to 5 seconds for "Scene ready". If the last word is no number, or is the
            // only word, it belongs to the text, so "wait-log 5" waits for "5".
            const size_t last = rest.find_last_of(" \t");
            const auto s =
                last == std::string_view::npos ? std::nullopt : parseSeconds(rest.substr(last + 1));
            if (s) {
                cmd.seconds = *s;
                rest = trim(rest.substr(0, last));
            }
            cmd.text.assign(rest);
        }
        if (cmd.text.empty())
            return Error{"wait-log needs the text to wait for"};
    } else if (name == "tap") {
        cmd.kind = K::Tap;
        if (!takeRest(rest, cmd.path) || cmd.path.empty())
            return Error{"tap needs an object path"};
    } else if (name == "scroll") {
        cmd.kind = K::Scroll;
        // Splits at the last blank, so the path may hold blanks without quotes: "scroll Main
        // Menu/List -300" gives the path "Main Menu/List" and -300 units.
        const size_t last = rest.find_last_of(" \t");
        const auto units = last == std::string_view::npos ? std::nullopt : parseUnits(rest.substr(last + 1));
        if (!units)
            return Error{"scroll needs an object path and a number of canvas units"};
        // For a scroll the `seconds` field carries canvas units, not time. `text` keeps the number
        // as it was typed.
        cmd.seconds = *units;
        cmd.text.assign(rest.substr(last + 1));
        cmd.path.assign(trim(rest.substr(0, last)));
        if (cmd.path.empty())
            return Error{"scroll needs an object path and a number of canvas units"};
    } else if (name == "type") {
        cmd.kind = K::Type;
        // The path is one argument here, so a path with blanks needs quotes; everything after it
        // is the text. The text may be empty, as in "type Form/Name".
        if (!takeArgument(rest, cmd.path) || cmd.path.empty())
            return Error{"type needs an object path and a text"};
        if (!takeRest(rest, cmd.text))
            return Error{"type has an unterminated quote"};
    } else if (name == "screenshot" || name == "dump-scene") {
        cmd.kind = name == "screenshot" ? K::Screenshot : K::DumpScene;
        if (!takeRest(rest, cmd.text) || cmd.text.empty())
            return Error{std::string(name) + " needs a file name"};
        if (cmd.kind == K::Screenshot && !cmd.text.ends_with(".png"))
            return Error{"screenshot writes PNG files; the name must end in .png"};
    } else if (name == "webview-message") {
        cmd.kind = K::WebViewMessage;
        if (!takeRest(rest, cmd.text) || cmd.text.empty())
            return Error{"webview-message needs a URL"};
    } else if (name == "webview-click") {
        cmd.kind = K::WebViewClick;
        if (!takeRest(rest, cmd.text) || cmd.text.empty())
            return Error{"webview-click needs a CSS selector"};
    } else if (name == "webview-back") {
        cmd.kind = K::WebViewBack;
        if (!rest.empty())
            return Error{"webview-back takes no arguments"};
    } else if (name == "answer-gate") {
        cmd.kind = K::AnswerGate;
        if (!takeRest(rest, cmd.path) || cmd.path.empty())
            return Error{"answer-gate needs the path of the question's page"};
    } else if (name == "quit") {
        cmd.kind = K::Quit;
        if (!rest.empty())
            return Error{"quit takes no arguments"};
    } else {
        return Error{"unknown command \"" + std::string(name) + "\""};
    }
    return {};
}

}  // namespace

// The reverse of the names parseLine accepts, so a new command needs an entry in both. The "?"
// after the switch is reached only by a value that is no enumerator.
std::string_view commandName(ScriptCommand::Kind kind) {
    switch (kind) {
        case ScriptCommand::Kind::Wait:
            return "wait";
        case ScriptCommand::Kind::WaitLog:
            return "wait-log";
        case ScriptCommand::Kind::Tap:
            return "tap";
        case ScriptCommand::Kind::Scroll:
            return "scroll";
        case ScriptCommand::Kind::Type:
            return "type";
        case ScriptCommand::Kind::Screenshot:
            return "screenshot";
        case ScriptCommand::Kind::DumpScene:
            return "dump-scene";
        case ScriptCommand::Kind::WebViewMessage:
            return "webview-message";
        case ScriptCommand::Kind::WebViewClick:
            return "webview-click";
        case ScriptCommand::Kind::WebViewBack:
            return "webview-back";
        case ScriptCommand::Kind::AnswerGate:
            return "answer-gate";
        case ScriptCommand::Kind::Quit:
            return "quit";
    }
    return "?";
}

Result<std::vector<ScriptCommand>> parseScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    int number = 0;
    // The second condition lets an empty text through once; it then counts as a single blank line
    // and gives an empty list.
    while (!text.empty() || number == 0) {
        ++number;
        const size_t nl = text.find('\n');
        const std::string_view line = withoutComment(trim(text.substr(0, nl)));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // A line that starts with "#" is skipped whole, even without a blank after it.
        if (!line.empty() && line.front() != '#') {
            ScriptCommand cmd;
            cmd.line = number;
            if (const Result<> parsed = parseLine(line, cmd); !parsed)
                return Error{"line " + std::to_string(number) + ": " + parsed.error()};
            commands.push_back(std::move(cmd));
        }
        if (text.empty())
            break;
    }
    return commands;
}

Result<std::vector<ScriptCommand>> loadScript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{"cannot read the script " + file.string()};
    std::ostringstream body;
    // An empty file sets the fail bit on `body`, but str() still returns the empty text, so the
    // result is an empty script and not an error.
    body << in.rdbuf();
    // The temporary string lives until parseScript returns. Commands copy their text and paths out
    // of it, so none points back into it.
    return parseScript(body.str());
}

}  // namespace wf
