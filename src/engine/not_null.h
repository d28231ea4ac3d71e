#pragma once

#include <cstddef>

namespace wf {

// A borrowed object that is always there: made from a reference, rebound only to another one, so
// a holder never asks whether it has one. What the object is when the run has nothing better (a
// silent web view, no sound) is the giver's choice, never the holder's.
template <typename T>
class NotNull {
  public:
    // Implicit both ways, so that `services.http = client;` and `use(services.http)` read plainly.
    NotNull(T& object) : m_object(&object) {}
    NotNull(std::nullptr_t) = delete;
    NotNull(T* object) = delete;

    operator T&() const { return *m_object; }
    T& get() const { return *m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }

  private:
    T* m_object;
};

}  // namespace wf
