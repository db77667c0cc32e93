// The trace reader's JSON: a strict reader of one line of JSON (RFC 8259),
// UTF-8 checked, and the values it gives.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devicelink::trace {

// One JSON value, as a trace line holds them. Members keep their order; a name given
// twice means its last value.
struct json {
    enum class type { null, boolean, number, string, array, object };
    type kind = type::null;
    double number = 0;
    std::string text;
    std::vector<json> items;         // array items; object values
    std::vector<std::string> names;  // object member names

    // Like a JSON document's member lookup: a missing member is null.
    const json& value(std::string_view name) const
    {
        static const json none;
        for (std::size_t i = names.size(); i-- > 0;) {
            if (names[i] == name) {
                return items[i];
            }
        }
        return none;
    }
    bool is_string() const { return kind == type::string; }
    bool is_number() const { return kind == type::number; }
    bool is_object() const { return kind == type::object; }
    // The text of a string, empty for anything else.
    std::string string() const { return is_string() ? text : std::string(); }
    // The items of an array, none for anything else.
    std::span<const json> array() const
    {
        return kind == type::array ? std::span<const json>(items) : std::span<const json>();
    }
};

// The one JSON value that text holds, blanks around it allowed; nothing when
// text is not exactly one, or nests deeper than a trace line may.
std::optional<json> read_json(std::string_view text);

}  // namespace devicelink::trace
