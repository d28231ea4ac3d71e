/*
 * Writes an object tree as indented text by walking it depth first, parents before children and
 * children in index order. Each object appends one line to a single shared string, and optional
 * parts appear only when they differ from the default or the component is present.
 */
#include "shell/automation/scene_dump.h"

#include <cmath>
#include <cstdio>

#include "engine/components.h"
#include "engine/game_object.h"

namespace wf {

namespace {

// Rounds to one decimal and drops trailing zeros, so 12.34 gives "12.3" and 5.0 gives "5".
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
    return buf;
}

// Line breaks are escaped because a raw one would split an object over two lines.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

void dumpObject(const GameObject& obj, int depth, int index, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += obj.name().empty() ? "(unnamed)" : obj.name();
    // The number is the one a "#N" step of findByPath takes. The root has no place among siblings
    // and is passed -1.
    if (index >= 0)
        out += " #" + std::to_string(index);
    // The object's own flag is tested first, so one that is off below an inactive parent shows as
    // inactive, not hidden.
    out += !obj.activeSelf() ? " [inactive]" : obj.activeInHierarchy() ? " [active]" : " [hidden]";
    const Rect r = obj.canvasRect();
    out +=
        " rect=(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + ", " + number(r.height) + ")";
    if (obj.localRotation() != 0)
        out += " rotation=" + number(obj.localRotation());
    const Vec3 s = obj.localScale();
    if (s.x != 1 || s.y != 1)
        out += " scale=(" + number(s.x) + ", " + number(s.y) + ")";
    if (obj.getComponent<Image>())
        out += " image";
    if (const Text* t = obj.getComponent<Text>())
        out += " text=" + quoted(t->text);
    if (const InputField* f = obj.getComponent<InputField>())
        out += " field=" + quoted(f->text()) + (f->focused ? " focused" : "");
    if (const Button* b = obj.getComponent<Button>())
        out += b->interactable ? " button" : " button(disabled)";
    if (obj.getComponent<ScrollRect>())
        out += " scroll";
    if (obj.getComponent<RectMask>())
        out += " mask";
    out += '\n';
    for (int i = 0; i < obj.childCount(); ++i)
        dumpObject(*obj.child(i), depth + 1, i, out);
}

}  // namespace

std::string dumpScene(const GameObject& root) {
    std::string out;
    dumpObject(root, 0, -1, out);
    return out;
}

}  // namespace wf
