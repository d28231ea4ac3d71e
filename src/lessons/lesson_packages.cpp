/*
 * Keeps the list of downloaded lesson packages as one comma-joined preference text and derives a
 * package's name and list files from its address. Reading filters out names that break the naming
 * rules, while appending and removing work on the stored text itself, so a name left out on
 * reading stays stored until it is removed by name.
 */
#include "lessons/lesson_packages.h"

#include <algorithm>

#include "engine/log.h"
#include "lessons/lesson_entry_rules.h"
#include "platform/preferences.h"

namespace wf {

namespace {

// Gives at least one part: "" yields one empty name and "a,,b" yields "a", "" and "b". For the
// last part the count runs past the end, and substr cuts it there.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

}  // namespace

std::vector<std::string> readPackageList(const Preferences& preferences) {
    const std::optional<std::string> text = preferences.getString(PACKAGES_PREF);
    if (!text)
        return {};
    std::vector<std::string> names = splitAtCommas(*text);
    // The store is a file on the device: a name no download could have listed ("../x", a control
    // character) would lead the lists' reading and the removal out of the data folder.
    std::erase_if(names, [](const std::string& name) {
        // packageNameRefusal refuses an empty name, so empty parts are exempted here to stay in
        // the list.
        const std::optional<std::string> refusal = name.empty() ? std::nullopt : packageNameRefusal(name);
        if (refusal)
            Log::warning("Lesson packages: a listed name is left out: " + *refusal);
        return refusal.has_value();
    });
    return names;
}

Result<> appendPackage(Preferences& preferences, const std::string& name) {
    const std::optional<std::string> text = preferences.getString(PACKAGES_PREF);
    return preferences.setString(PACKAGES_PREF, text ? *text + "," + name : name);
}

Result<> removePackage(Preferences& preferences, const std::string& name) {
    const std::optional<std::string> text = preferences.getString(PACKAGES_PREF);
    if (!text)
        return {};
    std::vector<std::string> names = splitAtCommas(*text);
    if (auto it = std::find(names.begin(), names.end(), name); it != names.end())
        names.erase(it);
    // Storing "" instead would read back as one empty name, and the next append would make it
    // ",name".
    if (names.empty())
        return preferences.deleteKey(PACKAGES_PREF);
    std::string joined = names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        joined += "," + names[i];
    return preferences.setString(PACKAGES_PREF, joined);
}

std::string packageNameFromUrl(std::string_view url) {
    const std::size_t slash = url.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
    // One pass, left to right: what the removal joins together stays ("a.z.zipip" gives "a.zip").
    std::string name;
    for (std::size_t i = 0; i < last.size();) {
        // Near the end substr returns fewer than four characters, which never match, so the tail
        // is copied as it is.
        if (last.substr(i, 4) == ".zip") {
            i += 4;
        } else {
            name += last[i++];
        }
    }
    return name;
}

// lessonEntryRefusal keeps package entries off top-level names with this ending and that of the
// index list; its own copies of both endings must change along with these.
std::string packageFilesList(const std::string& name) {
    return name + "_files.txt";
}

std::string packageIndexList(const std::string& name) {
    return name + "_index.txt";
}

}  // namespace wf
