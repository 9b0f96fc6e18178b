// Reading a behaviour's fields from a piece of a content file, as the content loader does, for
// tests that look at what an authored value gives: the errors, with file and JSON pointer.
#pragma once

#include "engine/assets/json_field_reader.h"
#include "engine/scene/behaviour.h"

#include <string>
#include <string_view>

namespace tapstrike::testing_support {

/// Reads the JSON object `fields` (found at `pointer` of `file`) into `behaviour`'s fields.
inline engine::ContentErrors
ReadAuthoredFields(engine::Behaviour& behaviour, std::string_view fields, std::string_view file,
                   std::string_view pointer, const engine::ReferenceScope* references = nullptr) {
    engine::ContentErrors errors;
    engine::FieldReadContext context;
    context.file = std::string(file);
    context.errors = &errors;
    context.references = references;
    engine::ReadFields(
        engine::Json::parse(fields), pointer, context,
        [&](engine::FieldVisitor& v) { behaviour.Fields(v); }, behaviour.TypeName());
    return errors;
}

} // namespace tapstrike::testing_support
