#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/result.h"

namespace wf {

// Texts and integers by key. A key holds one value of one kind; reading it as the other kind
// gives the default. Every write is stored at once, so it survives a crash right after. A write
// may be made on the disk thread (BackgroundCommit) while the main thread reads, so that a frame
// never waits for its syncs: every store is safe for that.
class Preferences {
  public:
    virtual ~Preferences() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual std::optional<std::string> getString(const std::string& key) const = 0;
    virtual std::optional<std::int64_t> getInt(const std::string& key) const = 0;
    // A write that the store could not keep fails with why; deleting an absent key succeeds.
    [[nodiscard]] virtual Result<> setString(const std::string& key, const std::string& value) = 0;
    [[nodiscard]] virtual Result<> setInt(const std::string& key, std::int64_t value) = 0;
    [[nodiscard]] virtual Result<> deleteKey(const std::string& key) = 0;

    std::string getString(const std::string& key, const std::string& fallback) const {
        return getString(key).value_or(fallback);
    }
    std::int64_t getInt(const std::string& key, std::int64_t fallback) const {
        return getInt(key).value_or(fallback);
    }
};

}  // namespace wf
