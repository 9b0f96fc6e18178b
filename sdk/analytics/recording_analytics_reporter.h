// The analytics reporter of unit tests: keeps every event in memory, in order.
#pragma once

#include "sdk/analytics/analytics_reporter.h"

namespace sdk {

class RecordingAnalyticsReporter final : public AnalyticsReporter {
public:
    void ReportEvent(std::string_view eventName, const AnalyticsParameters& parameters) override {
        events.push_back({std::string(eventName), parameters});
    }

    [[nodiscard]] const std::vector<AnalyticsEvent>& Events() const noexcept { return events; }
    void Clear() noexcept { events.clear(); }

private:
    std::vector<AnalyticsEvent> events;
};

} // namespace sdk
