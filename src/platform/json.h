#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace wf {

// The one JSON type of the app; records read and write themselves through it.
using Json = nlohmann::json;
// Keeps members in the order they were added, so a written record lists its members in the
// order the record declares them (peers and people reading the files both expect that).
using OrderedJson = nlohmann::ordered_json;

class JsonReader;
class JsonWriter;
class JsonFields;

// A record takes part by listing its members once, in one method that serves reading and
// writing alike:
//   void fields(JsonFields& f) { f.optional("id", id); f.required("readers", readers); }
template <typename T>
concept JsonRecord = std::is_default_constructible_v<T> && requires(T& t, JsonFields& f) {
    t.fields(f);
};

namespace json_detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

std::string typeName(const Json& j);
std::string mismatch(const std::string& path, std::string_view expected, const Json& j);

template <typename T>
bool readValue(const Json& j, const std::string& path, T& out, std::string& error);

template <typename T>
OrderedJson writeValue(const T& value);

}  // namespace json_detail

// Walks the members of one JSON object on behalf of a record. The first problem found is kept
// and every later call does nothing, so a record's readJson needs no error handling of its own.
class JsonReader {
  public:
    JsonReader(const Json& object, std::string path) : m_object(object), m_path(std::move(path)) {}

    // Absent or null leaves `out` empty; a present member of another type is an error.
    template <typename T>
    void optional(std::string_view name, std::optional<T>& out) {
        const Json* member = find(name);
        if (!member) {
            out.reset();
            return;
        }
        T value{};
        if (json_detail::readValue(*member, memberPath(name), value, m_error))
            out = std::move(value);
    }

    // Absent or null is an error.
    template <typename T>
    void required(std::string_view name, T& out) {
        const Json* member = find(name);
        if (!member) {
            if (ok())
                m_error = "missing member '" + memberPath(name) + "'";
            return;
        }
        json_detail::readValue(*member, memberPath(name), out, m_error);
    }

    // Absent or null keeps what `out` already holds, for records whose members have defaults.
    template <typename T>
    void withDefault(std::string_view name, T& out) {
        const Json* member = find(name);
        if (!member)
            return;
        T value{};
        if (json_detail::readValue(*member, memberPath(name), value, m_error))
            out = std::move(value);
    }

    // For rules a record checks itself; the first failure wins.
    void fail(std::string message) {
        if (ok())
            m_error = std::move(message);
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const Json& object() const { return m_object; }
    const std::string& path() const { return m_path; }

  private:
    // Null counts as absent: a service that writes `"x": null` means "no x".
    const Json* find(std::string_view name) const {
        if (!ok())
            return nullptr;
        auto it = m_object.find(name);
        if (it == m_object.end() || it->is_null())
            return nullptr;
        return &*it;
    }
    std::string memberPath(std::string_view name) const {
        return m_path.empty() ? std::string(name) : m_path + "." + std::string(name);
    }

    const Json& m_object;
    std::string m_path;
    std::string m_error;
};

// Collects a record's members in order; absent optional members are left out.
class JsonWriter {
  public:
    template <typename T>
    void member(std::string_view name, const T& value) {
        m_object[std::string(name)] = json_detail::writeValue(value);
    }
    template <typename T>
    void member(std::string_view name, const std::optional<T>& value) {
        if (value)
            member(name, *value);
    }

    OrderedJson& object() { return m_object; }

  private:
    OrderedJson m_object = OrderedJson::object();
};

// A record's member list walked in one direction: filling the record from a JSON object, or
// writing its members out in the order they are listed. Absent optional members stay absent both
// ways.
class JsonFields {
  public:
    explicit JsonFields(JsonReader& reader) : m_reader(&reader) {}
    explicit JsonFields(JsonWriter& writer) : m_writer(&writer) {}

    // Absent or null reads as empty and an empty one is left out; a present member of another
    // type is an error.
    template <typename T>
    void optional(std::string_view name, std::optional<T>& value) {
        if (m_reader)
            m_reader->optional(name, value);
        else
            m_writer->member(name, value);
    }
    // Absent or null is an error when reading.
    template <typename T>
    void required(std::string_view name, T& value) {
        if (m_reader)
            m_reader->required(name, value);
        else
            m_writer->member(name, value);
    }
    // Absent or null keeps the value the record was made with; always written.
    template <typename T>
    void withDefault(std::string_view name, T& value) {
        if (m_reader)
            m_reader->withDefault(name, value);
        else
            m_writer->member(name, value);
    }

    // The object being read, for rules a record checks itself; null while writing.
    JsonReader* reading() { return m_reader; }

  private:
    JsonReader* m_reader = nullptr;
    JsonWriter* m_writer = nullptr;
};

namespace json_detail {

// Reads the members an object names into `record`; those it leaves out keep their values.
template <JsonRecord T>
bool readMembersOver(const Json& j, const std::string& path, T& record, std::string& error) {
    if (!j.is_object()) {
        error = mismatch(path, "an object", j);
        return false;
    }
    JsonReader reader(j, path);
    JsonFields fields(reader);
    record.fields(fields);
    if (!reader.ok()) {
        error = reader.error();
        return false;
    }
    return true;
}

template <typename T>
bool readValue(const Json& j, const std::string& path, T& out, std::string& error) {
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) {
            error = mismatch(path, "a string", j);
            return false;
        }
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) {
            error = mismatch(path, "true or false", j);
            return false;
        }
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        // Range-checked by hand: a 1.5 or an out-of-range number is a wrong value, not a cast.
        bool fits = false;
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            fits = v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
            if (fits)
                out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                fits = v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
            } else {
                fits = v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
            }
            if (fits)
                out = static_cast<T>(v);
        }
        if (!fits)
            error = mismatch(path, "a whole number in range", j);
        return fits;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) {
            error = mismatch(path, "a number", j);
            return false;
        }
        out = j.get<T>();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            error = mismatch(path, "an array", j);
            return false;
        }
        T items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item{};
            if (!readValue(j[i], path + "[" + std::to_string(i) + "]", item, error))
                return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (JsonRecord<T>) {
        T record{};
        if (!readMembersOver(j, path, record, error))
            return false;
        out = std::move(record);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "this member type has no JSON reading rule");
    }
}

template <typename T>
OrderedJson writeValue(const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        return OrderedJson(value);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        return OrderedJson(value);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson items = OrderedJson::array();
        for (const auto& item : value)
            items.push_back(writeValue(item));
        return items;
    } else if constexpr (JsonRecord<T>) {
        JsonWriter writer;
        JsonFields fields(writer);
        // The member list is one method for both directions; writing only reads the members.
        const_cast<T&>(value).fields(fields);
        return std::move(writer.object());
    } else {
        static_assert(sizeof(T) == 0, "this member type has no JSON writing rule");
    }
}

// Parses without throwing.
Result<Json> parse(std::string_view text);

}  // namespace json_detail

// Reads a record from an already parsed value. Reading never throws; the error names the member
// at fault and never quotes values from the text, so it is safe to log even for settings files
// that hold credentials.
template <JsonRecord T>
Result<T> readJsonRecord(const Json& json) {
    T record{};
    std::string error;
    if (!json_detail::readValue(json, std::string(), record, error))
        return Error{error};
    return record;
}

// Parses text and reads a record from it; text that is not JSON fails like a wrong member does.
template <JsonRecord T>
Result<T> parseJsonRecord(std::string_view text) {
    const Result<Json> json = json_detail::parse(text);
    if (!json)
        return json.failure();
    return readJsonRecord<T>(*json);
}

// Parses text and reads the members it names over `base`, as a later settings file overrides an
// earlier one; members it leaves out keep base's values.
template <JsonRecord T>
Result<T> parseJsonRecordOver(std::string_view text, T base) {
    const Result<Json> json = json_detail::parse(text);
    if (!json)
        return json.failure();
    std::string error;
    if (!json_detail::readMembersOver(*json, std::string(), base, error))
        return Error{error};
    return base;
}

template <JsonRecord T>
OrderedJson writeJsonRecord(const T& record) {
    return json_detail::writeValue(record);
}

// Compact by default; indent >= 0 pretty-prints. Never throws, even on invalid UTF-8 in a text
// (such bytes are written as U+FFFD rather than losing the whole record).
std::string dumpJson(const OrderedJson& json, int indent = -1);
std::string dumpJson(const Json& json, int indent = -1);

template <JsonRecord T>
std::string toJsonText(const T& record, int indent = -1) {
    return dumpJson(writeJsonRecord(record), indent);
}

}  // namespace wf
