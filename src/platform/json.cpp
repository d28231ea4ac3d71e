/*
 * Turns JSON text into values and back, and words the errors that record reading reports. Parse
 * exceptions are turned into error results here, and mismatch messages name the kind of a value,
 * not its content.
 */
#include "platform/json.h"

namespace wf {
namespace json_detail {

std::string typeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        // The library stores signed and unsigned whole numbers as separate kinds; the message
        // treats them alike.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        case Json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "an unknown value";
    }
}

std::string mismatch(const std::string& path, std::string_view expected, const Json& j) {
    // An empty path stands for the top-level value. For path "readers[2]", expected "a string" and
    // the value 5, the text is "member 'readers[2]' should be a string but is a whole number".
    std::string subject = path.empty() ? std::string("the record") : "member '" + path + "'";
    return subject + " should be " + std::string(expected) + " but is " + typeName(j);
}

Result<Json> parse(std::string_view text) {
    // The library's own message quotes the text near the fault; settings files hold credentials,
    // so only the position is reported.
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        return Error{"not valid JSON (fault at byte " + std::to_string(e.byte) + ")"};
    } catch (const Json::exception&) {
        return Error{"not valid JSON"};
    }
}

}  // namespace json_detail

std::string dumpJson(const OrderedJson& json, int indent) {
    return json.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string dumpJson(const Json& json, int indent) {
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace wf
