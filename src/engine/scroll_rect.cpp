/*
 * Scrolls by shifting the content's anchoredPosition after measuring content and viewport in the
 * viewport's space. Drags, scrollBy and coasting go through moveContent, which clamps to the edges
 * and reports the move it applied; the normalised setters work out their own target. During a drag
 * the applied moves add up in m_dragMoved, update turns them into m_velocity, and after endDrag
 * update spends that velocity frame by frame.
 */
#include "engine/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

namespace wf {
namespace {

// The content's rectangle in the viewport's space (the content is a direct child of it).
Rect boundsInParent(const GameObject& content) {
    const Affine2 m = content.localToParent();
    const Rect r = content.localRect();
    // All four corners are needed, because under a rotation two opposite ones no longer span the
    // bounding box.
    const Vec2 corners[] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
                            m.apply({r.x, r.yMax()})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void shift(GameObject& content, Vec2 delta) {
    content.rect().anchoredPosition += delta;
}

}  // namespace

GameObject* ScrollRect::viewportObject() const {
    // A destroyed viewport reads as empty too, so this object then takes its place.
    if (GameObject* v = viewport.get())
        return v;
    return gameObject();
}

Vec2 ScrollRect::normalizedPosition() const {
    GameObject* c = content.get();
    GameObject* v = viewportObject();
    if (!c || !v)
        return {};
    const Rect vr = v->localRect();
    const Rect cr = boundsInParent(*c);
    Vec2 n{};
    const float overX = cr.width - vr.width, overY = cr.height - vr.height;
    // With the viewport at x 0, width 100, and the content at x -50, width 300, overX is 200 and
    // n.x is 50 / 200 = 0.25. Content that fits keeps 0 and is never divided by.
    if (overX > 0)
        n.x = std::clamp((vr.x - cr.x) / overX, 0.f, 1.f);
    if (overY > 0)
        n.y = std::clamp((vr.y - cr.y) / overY, 0.f, 1.f);
    return n;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    setHorizontalNormalizedPosition(p.x);
    setVerticalNormalizedPosition(p.y);
}

// Leaves m_velocity alone, so a coast in progress carries on from the new position.
void ScrollRect::setHorizontalNormalizedPosition(float x) {
    GameObject* c = content.get();
    GameObject* v = viewportObject();
    if (!c || !v)
        return;
    const Rect vr = v->localRect();
    const Rect cr = boundsInParent(*c);
    const float over = cr.width - vr.width;
    // Content that fits has only one place to be: its start, left edges together.
    const float target = over > 0 ? vr.x - std::clamp(x, 0.f, 1.f) * over : vr.x;
    shift(*c, {target - cr.x, 0});
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    GameObject* c = content.get();
    GameObject* v = viewportObject();
    if (!c || !v)
        return;
    const Rect vr = v->localRect();
    const Rect cr = boundsInParent(*c);
    const float over = cr.height - vr.height;
    // Content that fits sits at its start, top edges together.
    const float target = over > 0 ? vr.y - std::clamp(y, 0.f, 1.f) * over : vr.yMax() - cr.height;
    shift(*c, {0, target - cr.y});
}

Vec2 ScrollRect::moveContent(Vec2 delta) {
    GameObject* c = content.get();
    GameObject* v = viewportObject();
    if (!c || !v)
        return {};
    const Rect vr = v->localRect();
    const Rect cr = boundsInParent(*c);
    Vec2 applied{};
    if (horizontal && cr.width > vr.width) {
        // The lower bound puts the right edges together, the upper one the left edges; the width
        // test above keeps them in the order clamp requires. With a viewport 0..100 and content
        // 300 wide at -50, the range is -200..0, so a delta of 80 is cut to 50.
        const float x = std::clamp(cr.x + delta.x, vr.xMax() - cr.width, vr.x);
        applied.x = x - cr.x;
    }
    if (vertical && cr.height > vr.height) {
        const float y = std::clamp(cr.y + delta.y, vr.yMax() - cr.height, vr.y);
        applied.y = y - cr.y;
    }
    shift(*c, applied);
    return applied;
}

void ScrollRect::scrollBy(Vec2 canvasDelta) {
    GameObject* v = viewportObject();
    // A viewport with a collapsed scale has no inverse, so a canvas move cannot be expressed in
    // its space and is dropped.
    const auto inv = v ? v->localToCanvas().inverse() : std::nullopt;
    if (!inv)
        return;
    m_velocity = {};
    moveContent(inv->applyVector(canvasDelta));
}

void ScrollRect::scrollIntoView(const GameObject& descendant) {
    const Rect view = viewportCanvasRect();
    const Rect r = descendant.canvasRect();
    // On each axis: the near edge into view first when the target is larger than the view.
    Vec2 delta{};
    if (r.x < view.x)
        delta.x = view.x - r.x;
    else if (r.xMax() > view.xMax())
        delta.x = std::max(view.xMax() - r.xMax(), view.x - r.x);
    // For y the near edge is the top: with a view of 0..100 and a target of -150..50, the move is
    // min(150, 50) = 50, which brings the top edges together.
    if (r.yMax() > view.yMax())
        delta.y = view.yMax() - r.yMax();
    else if (r.y < view.y)
        delta.y = std::min(view.y - r.y, view.yMax() - r.yMax());
    if (delta != Vec2{})
        scrollBy(delta);
}

Rect ScrollRect::viewportCanvasRect() const {
    GameObject* v = viewportObject();
    return v ? v->canvasRect() : Rect{};
}

void ScrollRect::beginDrag() {
    m_dragging = true;
    m_velocity = {};
    m_dragMoved = {};
}

void ScrollRect::drag(Vec2 canvasDelta) {
    if (!m_dragging)
        return;
    GameObject* v = viewportObject();
    if (!v)
        return;
    // Drags arrive in canvas units; the content moves in the viewport's space.
    const auto inv = v->localToCanvas().inverse();
    if (!inv)
        return;
    // Sums what was applied, not what was asked, so pulling against an edge builds up no velocity.
    m_dragMoved += moveContent(inv->applyVector(canvasDelta));
}

void ScrollRect::endDrag() {
    m_dragging = false;
    if (!inertia)
        m_velocity = {};
}

void ScrollRect::update() {
    const float dt = time().unscaledDeltaTime();
    if (m_dragging) {
        if (dt > 0) {
            // Blends towards this frame's speed: a frame of 0.02 s takes a fifth of the
            // difference, one of 0.1 s or more takes it all. A pointer held still adds no
            // movement, so the velocity fades before release.
            const float k = std::min(1.f, dt * 10);
            m_velocity = m_velocity + (m_dragMoved / dt - m_velocity) * k;
        }
        m_dragMoved = {};
        return;
    }
    if (!inertia || m_velocity == Vec2{} || dt <= 0)
        return;
    const Vec2 wanted = m_velocity * dt;
    const Vec2 applied = moveContent(wanted);
    // Hitting an edge ends the coast on that axis. The move is computed from positions, so it
    // differs from the wanted one by rounding even when nothing clamped it.
    constexpr float CLAMP_SLACK = 1e-3f;
    // An axis that is switched off or whose content fits reports 0 applied, so it loses its
    // velocity here as well.
    if (std::fabs(applied.x - wanted.x) > CLAMP_SLACK)
        m_velocity.x = 0;
    if (std::fabs(applied.y - wanted.y) > CLAMP_SLACK)
        m_velocity.y = 0;
    // Raising the rate to dt makes the decay independent of frame length: two frames of 0.5 s
    // leave the same fraction as one of 1 s.
    m_velocity *= std::pow(decelerationRate, dt);
    // Decay alone only approaches zero; this cutoff lets the early return above end the coast.
    if (std::fabs(m_velocity.x) < 1)
        m_velocity.x = 0;
    if (std::fabs(m_velocity.y) < 1)
        m_velocity.y = 0;
}

void ScrollRect::onDisable() {
    // Later drag calls are ignored until the next beginDrag.
    m_dragging = false;
    m_velocity = {};
}

}  // namespace wf
