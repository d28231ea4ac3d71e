/*
 * Translates between objects and slash-separated paths. findByPath goes down one step at a time
 * and remembers the steps walked, so that an error can name the place where the path broke; pathOf
 * climbs the parents and joins their names.
 */
#include "shell/automation/scene_path.h"

#include <charconv>
#include <vector>

#include "engine/game_object.h"

namespace wf {

namespace {

// Lists the names for an error message, cut at twelve: a parent with 20 children shows 12 and then
// "... (20 in all)".
std::string childList(const GameObject& parent) {
    if (parent.childCount() == 0)
        return "it has no children";
    std::string out = "children: ";
    constexpr int SHOWN = 12;
    for (int i = 0; i < parent.childCount() && i < SHOWN; ++i)
        out += (i ? ", " : "") + ("\"" + parent.child(i)->name() + "\"");
    if (parent.childCount() > SHOWN)
        out += ", ... (" + std::to_string(parent.childCount()) + " in all)";
    return out;
}

}  // namespace

Result<GameObject*> findByPath(GameObject* root, std::string_view path) {
    if (!root)
        return Error{"there is no scene"};
    GameObject* at = root;
    std::string walked;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty steps are skipped, so "/A//B/" means the same as "A/B", and an empty path returns
        // the root itself.
        if (step.empty())
            continue;
        const std::string where = walked.empty() ? "the scene root" : "\"" + walked + "\"";
        GameObject* next = nullptr;
        // A lone "#" is looked up as a name. Anything longer that starts with "#" is an index, so
        // a child named "#1" can't be reached by its name.
        if (step.front() == '#' && step.size() > 1) {
            int index = -1;
            const auto [end, ec] = std::from_chars(step.data() + 1, step.data() + step.size(), index);
            // The whole step must be digits: "#2x" stops at the x and is refused, as is "#-1".
            if (ec != std::errc() || end != step.data() + step.size() || index < 0) {
                return Error{"\"" + std::string(step) + "\" is not a child index"};
            }
            if (index >= at->childCount()) {
                return Error{"no child " + std::string(step) + " under " + where + " (it has " +
                             std::to_string(at->childCount()) + ")"};
            }
            next = at->child(index);
        } else {
            // The !next condition ends the search at the first match, which settles duplicate
            // names among siblings.
            for (int i = 0; i < at->childCount() && !next; ++i) {
                if (at->child(i)->name() == step)
                    next = at->child(i);
            }
            if (!next) {
                return Error{"no child \"" + std::string(step) + "\" under " + where + " (" + childList(*at) +
                             ")"};
            }
        }
        walked += (walked.empty() ? "" : "/") + std::string(step);
        at = next;
    }
    return at;
}

std::string pathOf(const GameObject* obj) {
    std::vector<const GameObject*> chain;
    // Stops at the object without a parent, which leaves the root out; the root itself or null
    // gives an empty string. The chain runs from leaf to top, hence the reverse walk below.
    for (const GameObject* o = obj; o && o->parent(); o = o->parent())
        chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        out += (out.empty() ? "" : "/") + (*it)->name();
    return out;
}

}  // namespace wf
