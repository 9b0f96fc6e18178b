#pragma once
// Errors in outside data (content files, saved text): which file, which member (a JSON pointer)
// and what was expected. Loaders collect them in a list instead of throwing or crashing.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ContentError {
    std::string file;    ///< path relative to the content folder, or a label for text in memory
    std::string pointer; ///< JSON pointer of the member ("/objects/0/behaviours/1/fields/speed");
                         ///< empty: the whole file
    std::string message; ///< what is wrong and what was expected

    /// "file: /pointer: message" (or "file: message" for the whole file).
    [[nodiscard]] std::string Text() const;
    friend bool operator==(const ContentError&, const ContentError&) = default;
};

using ContentErrors = std::vector<ContentError>;

/// One error per line, in the order found.
[[nodiscard]] std::string FormatErrors(const ContentErrors& errors);

/// Drops repeated errors, keeping the first of each in order (a broken template is met again
/// by every copy or placement of it).
void RemoveDuplicates(ContentErrors& errors);

/// A JSON pointer one member deeper: AppendPointer("/objects", "0") is "/objects/0"; "~" and
/// "/" in the name are escaped as the JSON pointer rules ask.
[[nodiscard]] std::string AppendPointer(std::string_view pointer, std::string_view member);

} // namespace engine
