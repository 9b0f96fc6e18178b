// Text of content errors.
#include "engine/assets/content_error.h"

#include <algorithm>

namespace engine {

std::string ContentError::Text() const {
    if (pointer.empty()) return file + ": " + message;
    return file + ": " + pointer + ": " + message;
}

std::string FormatErrors(const ContentErrors& errors) {
    std::string text;
    for (const ContentError& e : errors) {
        text += e.Text();
        text += '\n';
    }
    return text;
}

// Equal means the same file, pointer and message. The linear search keeps the order found, at a
// cost that grows with the square of the list.
void RemoveDuplicates(ContentErrors& errors) {
    ContentErrors unique;
    unique.reserve(errors.size());
    for (ContentError& e : errors) {
        if (std::find(unique.begin(), unique.end(), e) == unique.end())
            unique.push_back(std::move(e));
    }
    errors = std::move(unique);
}

// Escaping keeps a name with a slash one step: "a/b" below "/fields" gives "/fields/a~1b". Only
// the member is escaped; the pointer passed in must be escaped already.
std::string AppendPointer(std::string_view pointer, std::string_view member) {
    std::string result(pointer);
    result += '/';
    for (const char c : member) {
        if (c == '~') {
            result += "~0";
        } else if (c == '/') {
            result += "~1";
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace engine
