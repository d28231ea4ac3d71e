#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace wf {

class GameObject;

// Scrolls a `content` object (a direct child of `viewport`) inside the viewport's rectangle. The
// content's pivot is moved, never its size. Normalised position: x 0 = content's left edge at the
// viewport's left, 1 = right edges together; y 0 = bottom edges together, 1 = top edges together.
// An axis on which the content is not larger than the viewport reads 0 and does not scroll.
// After a drag the content keeps moving with decaying velocity (inertia) and stops at the edges.
class ScrollRect : public Cloneable<ScrollRect, Behaviour> {
  public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;  // empty = this object
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    // Fraction of the velocity left after one second of coasting.
    float decelerationRate = 0.135f;

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);

    Vec2 velocity() const { return m_velocity; }
    void setVelocity(Vec2 v) { m_velocity = v; }
    void stopMovement() { m_velocity = {}; }

    // A wheel's or a script's move of the content by `canvasDelta` (canvas units, +y up: a
    // positive y brings what lies below into view), clamped to the edges; no coasting after it.
    void scrollBy(Vec2 canvasDelta);
    // Moves the content the least that shows the whole of `descendant` (or as much of it as fits),
    // as keyboard focus moving onto it needs.
    void scrollIntoView(const GameObject& descendant);
    // The viewport's rectangle on the canvas: what the view shows of its content.
    Rect viewportCanvasRect() const;

    // Pointer drags from the shell's input layer, in canvas units.
    void beginDrag();
    void drag(Vec2 canvasDelta);
    void endDrag();
    bool dragging() const { return m_dragging; }

    void update() override;
    void onDisable() override;
    void visitRefs(RefVisitor& visitor) override {
        visitor(content);
        visitor(viewport);
    }

  private:
    GameObject* viewportObject() const;
    // Moves the content by `delta` in viewport space, clamped to the edges; returns the applied move.
    Vec2 moveContent(Vec2 delta);

    Vec2 m_velocity{};
    Vec2 m_dragMoved{};
    bool m_dragging = false;
};

}  // namespace wf
