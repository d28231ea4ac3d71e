#pragma once

#include <optional>
#include <string>
#include <utility>

namespace wf {

// The failures a caller acts on differently from the rest; most are just Failed.
enum class ErrorKind {
    Failed,
    DiskFull,   // no room left on the device, a quota or a file-size limit
    Oversized,  // data larger than it declared (an archive entry that inflates past its size)
    NotYet,     // nothing to give yet; asking again later can succeed (a window not drawn yet)
    Cancelled,  // stopped on request (a download its screen cancelled): nothing to report to anyone
};

// What went wrong, as one sentence fit for the log or the screen, and its kind.
// `return Error{"..."};` turns into a failed Result of any type.
struct Error {
    std::string text;
    ErrorKind kind = ErrorKind::Failed;
};

// The one result of a synchronous call that can fail: its value, or what went wrong.
// A failure is an ordinary outcome the caller handles, never an exception; exceptions are left
// for programming errors.
template <typename T = void>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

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
    // The value, or `fallback` for a caller to whom a failure means nothing to use.
    T valueOr(T fallback) const& { return m_value ? *m_value : std::move(fallback); }
    T valueOr(T fallback) && { return m_value ? std::move(*m_value) : std::move(fallback); }

    // Empty and Failed when ok().
    const std::string& error() const { return m_error.text; }
    ErrorKind errorKind() const { return m_error.kind; }
    // The whole failure, to hand on as another call's: `return opened.failure();`
    const Error& failure() const { return m_error; }

  private:
    std::optional<T> m_value;
    Error m_error;
};

// A call that has nothing to hand back but can fail.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Empty and Failed when ok().
    const std::string& error() const { return m_error.text; }
    ErrorKind errorKind() const { return m_error.kind; }
    const Error& failure() const { return m_error; }

  private:
    Error m_error;
    bool m_failed = false;
};

// `what` + ": " + the system's reason for the errno value `errorNumber`; of kind DiskFull for a
// full disk, an exhausted quota or a file-size limit.
Error systemError(std::string what, int errorNumber);

}  // namespace wf
