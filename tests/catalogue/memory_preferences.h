/*
 * Keeps preferences in a map whose values are either text or a 64-bit integer, so a key holds one
 * type at a time and each typed getter answers only when that type was the last one stored.
 */
#pragma once

#include <map>
#include <variant>

#include "platform/preferences.h"

namespace wf::test {

// The preferences interface over a map, for rules that only read a few keys.
class MemoryPreferences : public Preferences {
  public:
    bool hasKey(const std::string& key) const override { return m_values.count(key) > 0; }
    std::optional<std::string> getString(const std::string& key) const override {
        auto it = m_values.find(key);
        // An integer under the key reads as absent, not as its digits: after setInt("n", 2),
        // getString("n") gives nullopt.
        if (it == m_values.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    std::optional<std::int64_t> getInt(const std::string& key) const override {
        auto it = m_values.find(key);
        if (it == m_values.end() || !std::holds_alternative<std::int64_t>(it->second))
            return std::nullopt;
        return std::get<std::int64_t>(it->second);
    }
    Result<> setString(const std::string& key, const std::string& value) override {
        // Replaces whatever the key held, an integer included, so getInt on it then finds nothing.
        m_values[key] = value;
        return {};
    }
    Result<> setInt(const std::string& key, std::int64_t value) override {
        m_values[key] = value;
        return {};
    }
    Result<> deleteKey(const std::string& key) override {
        // Erasing an absent key changes nothing and still reports success.
        m_values.erase(key);
        return {};
    }
    using Preferences::getInt;
    using Preferences::getString;

  private:
    std::map<std::string, std::variant<std::string, std::int64_t>> m_values;
};

}  // namespace wf::test
