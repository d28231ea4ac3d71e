#pragma once

#include <optional>
#include <string>
#include <utility>

namespace wf {

// What went wrong, as one sentence fit for the log or the screen. `return Error{"..."};` turns
// into a failed Result of any type.
struct Error {
    std::string text;
};

// The one result of a synchronous call that can fail: its value, or the text of what went wrong.
// A failure is an ordinary outcome the caller handles, never an exception; exceptions are left
// for programming errors.
template <typename T = void>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error.text)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }

    // Empty when ok().
    const std::string& error() const { return m_error; }

  private:
    std::optional<T> m_value;
    std::string m_error;
};

// A call that has nothing to hand back but can fail.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : m_error(std::move(error.text)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& error() const { return m_error; }

  private:
    std::string m_error;
    bool m_failed = false;
};

}  // namespace wf
