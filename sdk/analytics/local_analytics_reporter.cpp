// Appending analytics events as JSON lines.
#include "sdk/analytics/local_analytics_reporter.h"

#include "engine/core/assert.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sdk {

namespace {

// Opens an events file, repairs its ending if needed, and appends each event as one line of JSON.
// Open does all the work that can fail and returns either a reporter owning the descriptor or an
// error text. ReportEvent then builds the line with FormatLine and passes it to WriteAll, which
// the opening step also uses. The descriptor stays open until the reporter is destroyed.
[[nodiscard]] std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

/// Writes all of `text`, resuming after interrupted or partial writes; false with errno set.
[[nodiscard]] bool WriteAll(int fileDescriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fileDescriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Keeps only the unwritten rest: if 60 of 100 bytes were taken, the next pass writes the
        // last 40.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

/// True when the file is empty or ends with a newline.
[[nodiscard]] bool EndsWithNewline(int fileDescriptor) {
    struct stat status {};
    // A failed fstat also counts as ending with a newline, so Open then adds nothing.
    if (::fstat(fileDescriptor, &status) != 0 || status.st_size == 0) return true;
    char last = '\n';
    // Offsets start at zero, so the last byte of a 10-byte file is at 9. A failed read gives true
    // as well.
    return ::pread(fileDescriptor, &last, 1, status.st_size - 1) != 1 || last == '\n';
}

} // namespace

AnalyticsOpenResult LocalAnalyticsReporter::Open(const std::filesystem::path& dataDirectory,
                                                 LogSink log) {
    AnalyticsOpenResult result;
    std::error_code ec;
    // A directory that already exists is not an error here.
    std::filesystem::create_directories(dataDirectory, ec);
    if (ec) {
        result.error = "analytics: cannot create the data directory " + Quoted(dataDirectory) +
                       ": " + ec.message();
        return result;
    }
    const std::filesystem::path file = dataDirectory / FileName;
    // O_RDWR rather than O_WRONLY so the last byte can be checked; every write appends.
    const int fileDescriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fileDescriptor < 0) {
        result.error =
            "analytics: cannot open the events file " + Quoted(file) + ": " + std::strerror(errno);
        return result;
    }
    // A torn last line stays in the file as a broken line of its own; the added newline keeps the
    // next event from being joined to it.
    if (!EndsWithNewline(fileDescriptor) && !WriteAll(fileDescriptor, "\n")) {
        // The message is built before the close, which could overwrite errno.
        result.error = "analytics: cannot write to the events file " + Quoted(file) + ": " +
                       std::strerror(errno);
        ::close(fileDescriptor);
        return result;
    }
    // The constructor is private, so std::make_unique could not call it. From here the reporter's
    // destructor closes the descriptor.
    result.reporter.reset(new LocalAnalyticsReporter(file, fileDescriptor, std::move(log)));
    return result;
}

LocalAnalyticsReporter::LocalAnalyticsReporter(std::filesystem::path filePath, int fileDescriptor,
                                               LogSink log)
    : filePath(std::move(filePath)), fileDescriptor(fileDescriptor), log(std::move(log)) {}

LocalAnalyticsReporter::~LocalAnalyticsReporter() {
    ::close(fileDescriptor);
}

std::string LocalAnalyticsReporter::FormatLine(std::string_view eventName,
                                               const AnalyticsParameters& parameters) {
    ENGINE_ASSERT(!eventName.empty(), "LocalAnalyticsReporter: an event needs a name");
    // ordered_json keeps insertion order, whereas the default json type would sort the names.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& parameter : parameters) {
        // Checked before the assignment below, which would silently replace the earlier value.
        ENGINE_ASSERT(!params.contains(parameter.name),
                      "LocalAnalyticsReporter: a parameter name appears twice in one event; give "
                      "each parameter its own name");
        // Each alternative keeps its JSON kind: the integer 5 is written as 5, the text 5 in
        // quotes, and a boolean as true or false.
        std::visit([&](const auto& value) { params[parameter.name] = value; }, parameter.value);
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["event"] = std::string(eventName);
    line["params"] = std::move(params);
    // Texts that are not valid UTF-8 are written with replacement characters, not refused.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LocalAnalyticsReporter::ReportEvent(std::string_view eventName,
                                         const AnalyticsParameters& parameters) {
    // The newline joins the same buffer, so the line and its end are handed over together.
    const std::string line = FormatLine(eventName, parameters) + "\n";
    if (WriteAll(fileDescriptor, line)) return;
    if (log)
        log(LogLevel::Error, "analytics: cannot write event \"" + std::string(eventName) +
                                 "\" to " + Quoted(filePath) + ": " + std::strerror(errno));
}

} // namespace sdk
