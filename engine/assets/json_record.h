#pragma once
// JSON records: a plain record (a struct with Fields(FieldVisitor&)) written as compact JSON —
// no whitespace, members in declaration order, integers in decimal, enums as their integer
// values — and read back by member name, ignoring unknown members and keeping the current
// (default) value of missing ones. The saved game document is such a record.

#include "engine/assets/content_error.h"
#include "engine/assets/field_visitor.h"
#include "engine/assets/json_field_reader.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// The JSON object of the fields `visit` lists (the visit only reads them).
[[nodiscard]] Json WriteFieldsJson(const std::function<void(FieldVisitor&)>& visit);

/// Parses `text` and reads it into the fields `visit` lists; `label` names the text in errors.
/// Missing members keep their values, unknown members are ignored, and a member of the wrong
/// kind keeps its value and is reported.
[[nodiscard]] ContentErrors ReadRecordText(std::string_view text, std::string_view label,
                                           const std::function<void(FieldVisitor&)>& visit,
                                           std::string_view owner);

/// Compact JSON text of `record`.
template <FieldRecord T> [[nodiscard]] std::string WriteJsonRecord(const T& record) {
    // Fields() is not const because loaders write through it; this visitor only reads.
    T& fields = const_cast<T&>(record);
    return WriteFieldsJson([&](FieldVisitor& v) { fields.Fields(v); })
        .dump(-1, ' ', false, Json::error_handler_t::replace);
}

/// Reads JSON text into `record` (see ReadRecordText); returns what was wrong, if anything.
template <FieldRecord T>
[[nodiscard]] ContentErrors ReadJsonRecord(std::string_view text, T& record,
                                           std::string_view label = "record") {
    return ReadRecordText(
        text, label, [&](FieldVisitor& v) { record.Fields(v); }, ShortTypeName(typeid(T)));
}

} // namespace engine
