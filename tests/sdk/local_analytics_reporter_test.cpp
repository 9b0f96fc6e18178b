// Analytics lines: parameter order and kinds as sent, one line per event, appended durably.
#include "sdk/analytics/local_analytics_reporter.h"
#include "sdk/analytics/recording_analytics_reporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sdk {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Reads raw bytes, so line ends are compared exactly as written. A file that can't be opened gives
// an empty text, which shows up as a mismatch in the caller's check.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LocalAnalyticsReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::path(::testing::TempDir()) / "analytics-XXXXXX";
        // mkdtemp replaces the X's in place, which is why it gets the string's writable buffer and
        // why `directory` is set only afterwards. Each test gets its own directory, so event files
        // from other tests can't leak in.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::filesystem::path directory;
};

TEST(AnalyticsLine, KeepsParameterOrderAndKinds) {
    struct Case {
        const char* name;
        const char* event;
        AnalyticsParameters parameters;
        const char* line;
    };
    // The low integer is written as a subtraction because 2147483648 does not fit a 32-bit int, so
    // negating it directly would give a wider type. In the raw strings \n is a backslash and a
    // letter, the escape expected for the real line break in the input. The byte FF is not valid
    // UTF-8 and comes out as EF BF BD, the encoding of U+FFFD.
    const Case cases[] = {
        {"level start",
         "level_start",
         {{"level_count", 1}, {"level_number", 1}, {"level_name", "level_1"}, {"level_loop", 1}},
         R"({"event":"level_start","params":{"level_count":1,"level_number":1,)"
         R"("level_name":"level_1","level_loop":1}})"},
        {"order is the caller's, not alphabetical",
         "level_finish",
         {{"result", "lose"}, {"time", 65}, {"progress", 75}, {"level_count", 3}},
         R"({"event":"level_finish","params":{"result":"lose","time":65,"progress":75,)"
         R"("level_count":3}})"},
        {"boolean stays boolean, text that reads as boolean stays text",
         "video_ads_available",
         {{"ad_type", "rewarded"}, {"connection", false}, {"level_random", "False"}},
         R"({"event":"video_ads_available","params":{"ad_type":"rewarded",)"
         R"("connection":false,"level_random":"False"}})"},
        {"digits as text stay text, extreme integers exact",
         "numbers",
         {{"text", "12"}, {"low", std::int32_t{-2147483647 - 1}}, {"high", 2147483647}},
         R"({"event":"numbers","params":{"text":"12","low":-2147483648,"high":2147483647}})"},
        {"no parameters", "app_opened", {}, R"({"event":"app_opened","params":{}})"},
        {"texts are escaped",
         "quote",
         {{"placement", "a \"b\"\n\\c"}},
         R"({"event":"quote","params":{"placement":"a \"b\"\n\\c"}})"},
        {"invalid UTF-8 is replaced, not refused",
         "bytes",
         {{"placement", std::string("a\xff")}},
         "{\"event\":\"bytes\",\"params\":{\"placement\":\"a\xEF\xBF\xBD\"}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FormatLine is static and returns the line without the final newline, so the format is
        // checked here without any file.
        EXPECT_EQ(LocalAnalyticsReporter::FormatLine(c.event, c.parameters), c.line);
    }
}

TEST(AnalyticsLineDeathTest, EventsNeedANameAndDistinctParameters) {
    // Both are caller mistakes that stop the program instead of returning an error. The cast to
    // void discards the returned text on purpose.
    EXPECT_DEATH((void)LocalAnalyticsReporter::FormatLine("", {}), "an event needs a name");
    EXPECT_DEATH((void)LocalAnalyticsReporter::FormatLine("level_start",
                                                          {{"level_count", 1}, {"level_count", 2}}),
                 "a parameter name appears twice in one event; give each parameter its own name");
}

TEST_F(LocalAnalyticsReporterTest, AppendsOneLinePerEventAcrossRuns) {
    {
        // The "data" directory does not exist yet, so Open has to create it. The inner scope
        // destroys this reporter before the second Open, which stands for a new run of the game.
        AnalyticsOpenResult opened = LocalAnalyticsReporter::Open(directory / "data", {});
        ASSERT_TRUE(opened.reporter) << opened.error;
        opened.reporter->ReportEvent("level_start", {{"level_count", 1}});
        // Readable before the reporter closes: nothing waits in a buffer.
        EXPECT_EQ(ReadFile(directory / "data" / "events.jsonl"),
                  "{\"event\":\"level_start\",\"params\":{\"level_count\":1}}\n");
    }
    AnalyticsOpenResult opened = LocalAnalyticsReporter::Open(directory / "data", {});
    ASSERT_TRUE(opened.reporter) << opened.error;
    opened.reporter->ReportEvent("level_finish", {{"result", "win"}});
    // The first run's line must still be there: opening again adds to the end and does not
    // truncate.
    EXPECT_EQ(ReadFile(opened.reporter->FilePath()),
              "{\"event\":\"level_start\",\"params\":{\"level_count\":1}}\n"
              "{\"event\":\"level_finish\",\"params\":{\"result\":\"win\"}}\n");
}

TEST_F(LocalAnalyticsReporterTest, ALineTornByACrashStaysApartFromNewEvents) {
    // The temporary stream closes at the end of this statement, so its bytes are in the file
    // before Open looks at it. The second line stops in mid-text with no newline.
    std::ofstream(directory / "events.jsonl", std::ios::binary)
        << "{\"event\":\"a\",\"params\":{}}\n{\"event\":\"lev";
    AnalyticsOpenResult opened = LocalAnalyticsReporter::Open(directory, {});
    ASSERT_TRUE(opened.reporter) << opened.error;
    opened.reporter->ReportEvent("b", {});
    // A newline now follows the torn piece, so only that line is unreadable as JSON; without it
    // the new event would be glued on and lost too.
    EXPECT_EQ(
        ReadFile(directory / "events.jsonl"),
        "{\"event\":\"a\",\"params\":{}}\n{\"event\":\"lev\n{\"event\":\"b\",\"params\":{}}\n");
}

TEST_F(LocalAnalyticsReporterTest, UnopenablePathIsNamed) {
    // An ordinary file stands where a parent directory is needed, so creating "data" beneath it
    // must fail.
    std::ofstream(directory / "file") << "x";
    const AnalyticsOpenResult opened =
        LocalAnalyticsReporter::Open(directory / "file" / "data", {});
    EXPECT_FALSE(opened.reporter);
    // Only the start is compared, which leaves the wording after the quoted path open.
    EXPECT_THAT(opened.error, StartsWith("analytics: cannot create the data directory '" +
                                         (directory / "file" / "data").string() + "'"));
}

TEST(RecordingAnalyticsReporter, KeepsEventsInOrder) {
    RecordingAnalyticsReporter reporter;
    reporter.ReportEvent("level_start", {{"level_number", 3}});
    reporter.ReportEvent("video_ads_watch", {{"connection", true}});
    EXPECT_THAT(reporter.Events(),
                ElementsAre(AnalyticsEvent{"level_start", {{"level_number", 3}}},
                            AnalyticsEvent{"video_ads_watch", {{"connection", true}}}));
    // The comparison above builds its expected values through the same conversions, so it would
    // pass even if `true` were stored as a number. This checks the stored kind itself.
    EXPECT_TRUE(std::holds_alternative<bool>(reporter.Events()[1].parameters[0].value));
}

} // namespace
} // namespace sdk
