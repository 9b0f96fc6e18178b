// The mobile analytics SDK's reporter: named events with an ordered list of typed parameters.
// The kind of each value (integer, text, boolean) is part of what the service receives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk {

/// A parameter value: a 32-bit integer, a text or a boolean. A string literal is a text.
using AnalyticsValue = std::variant<std::int32_t, std::string, bool>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;

    bool operator==(const AnalyticsParameter&) const = default;
};

/// Parameters in the order they are sent; names are unique within an event.
using AnalyticsParameters = std::vector<AnalyticsParameter>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParameters parameters;

    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsReporter {
public:
    virtual ~AnalyticsReporter() = default;

    /// Hands one event to the SDK; nothing comes back (delivery is the SDK's concern).
    /// `eventName` must not be empty and parameter names must be unique.
    virtual void ReportEvent(std::string_view eventName, const AnalyticsParameters& parameters) = 0;
};

} // namespace sdk
