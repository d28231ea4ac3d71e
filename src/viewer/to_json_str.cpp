/*
 * Builds a JSON object from name-value pairs; a repeated name takes the later value.
 */
#include "viewer/to_json_str.h"

#include "platform/json.h"

namespace wf {

std::string toJsonStr(const TextMap& d) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [name, value] : d)
        object[name] = value;
    return dumpJson(object);
}

}  // namespace wf
