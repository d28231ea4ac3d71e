#pragma once

#include "engine/component.h"

namespace wf {

// The screen's view; its aspect is the window's width over its height, kept by the shell.
class Camera : public Cloneable<Camera> {
  public:
    float aspect() const { return m_aspect; }
    void setAspect(float widthOverHeight) { m_aspect = widthOverHeight > 0 ? widthOverHeight : m_aspect; }
    void setWindowSize(int width, int height) {
        if (width > 0 && height > 0)
            m_aspect = static_cast<float>(width) / static_cast<float>(height);
    }

  private:
    float m_aspect = 16.f / 9.f;
};

}  // namespace wf
