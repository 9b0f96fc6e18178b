// The command line: what is refused and why, and what the accepted options turn into.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

// Checks the command line parser from both sides: arguments it must refuse, and arguments that
// must come out as options. The tests go through Parse, which runs ParseCommandLine on two string
// streams and hands back the outcome together with both texts. An exit status in the outcome means
// there is nothing to run: BadInputStatus after a refusal, 0 after --help. Without one, the
// options are what the run starts from. Refusals are rows of one table, so a new one needs a row
// and no new test.
struct Parsed {
    ParseOutcome outcome;
    std::string out;
    std::string err;
};

Parsed Parse(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    // Both texts start out empty and are filled from the streams once the parser has returned, so
    // they hold everything it wrote.
    Parsed parsed{ParseCommandLine(arguments, out, err), {}, {}};
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

// One command line to refuse. The name becomes part of the test's name, where GoogleTest takes
// only letters, digits and underscores and no duplicates, so it can't be the option as typed.
struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message; ///< part of what the user is told
};

class RefusedOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusedOptions, ExitWithStatusTwoAndSayWhatIsWrong) {
    const BadCase& c = GetParam();
    const Parsed parsed = Parse(c.arguments);
    // Ends the test when there is no exit status, since the next line reads the optional and
    // reading an empty one is undefined.
    ASSERT_TRUE(parsed.outcome.exitStatus.has_value());
    EXPECT_EQ(*parsed.outcome.exitStatus, BadInputStatus);
    // Searches for the row's text anywhere in the error stream, so the wording around it can
    // change without breaking the row.
    EXPECT_NE(parsed.err.find(c.message), std::string::npos) << "told: " << parsed.err;
}

// Each row should be wrong in one way only, or the message could come from another check. So
// accuracy_above_one passes --autoplay along with 1.5, while accuracy_without_bot gives a valid
// 0.5 and leaves --autoplay out. The rows that combine --replay with another option point it at
// build.json in the content folder, a file that exists, so that the refusal is about the
// combination and not about a missing file.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOptions,
    ::testing::Values(
        BadCase{"unknown", {"--bogus"}, "--bogus"},
        BadCase{"levels_zero", {"--levels", "0"}, "--levels"},
        BadCase{"levels_text", {"--levels", "ten"}, "--levels"},
        BadCase{"seed_negative", {"--seed", "-3"}, "--seed"},
        BadCase{"frame_dt_zero", {"--frame-dt", "0"}, "--frame-dt"},
        BadCase{"frame_dt_long", {"--frame-dt", "0.5"}, "--frame-dt"},
        BadCase{"accuracy_above_one", {"--autoplay", "--bot-accuracy", "1.5"}, "--bot-accuracy"},
        BadCase{"accuracy_without_bot", {"--bot-accuracy", "0.5"}, "--autoplay"},
        BadCase{"rescue_maybe", {"--autoplay", "--bot-rescue", "maybe"}, "--bot-rescue"},
        BadCase{"replay_missing_file",
                {"--replay", "/nonexistent/run.jsonl"},
                "/nonexistent/run.jsonl"},
        BadCase{"ads_settings_missing",
                {"--ads-settings", "/nonexistent/ads.json"},
                "/nonexistent/ads.json"},
        BadCase{"content_dir_missing",
                {"--content-dir", "/nonexistent/content"},
                "/nonexistent/content"},
        BadCase{"replay_with_bot",
                {"--replay", TAPSTRIKE_CONTENT_DIR "/build.json", "--autoplay"},
                "excludes"},
        BadCase{"at_without_screenshot", {"--at", "2"}, "--screenshot"},
        BadCase{"screenshot_headless", {"--screenshot", "a.png", "--headless"}, "--screenshot"},
        BadCase{"levels_missing_value", {"--levels"}, "--levels"},
        // Ranges let NaN through (every comparison with it is false): each number is checked
        // to be finite first.
        BadCase{"frame_dt_nan", {"--frame-dt", "nan"}, "--frame-dt: expected a finite number"},
        BadCase{"frame_dt_infinite", {"--frame-dt", "inf"}, "--frame-dt: expected a finite"},
        BadCase{"accuracy_nan",
                {"--autoplay", "--bot-accuracy", "nan"},
                "--bot-accuracy: expected a finite number"},
        BadCase{"accuracy_infinite",
                {"--autoplay", "--bot-accuracy", "-inf"},
                "--bot-accuracy: expected a finite"},
        BadCase{"at_nan", {"--screenshot", "a.png", "--at", "nan"}, "--at: expected a finite"},
        // An empty data directory would fall back to the player's own save folder.
        BadCase{"data_dir_empty", {"--data-dir", ""}, "--data-dir: expected a path"},
        // One past 64 bits, and far past: refused, never clamped to the largest seed.
        BadCase{"seed_past_64_bits", {"--seed", "18446744073709551616"}, "expected a whole number"},
        BadCase{"seed_far_past_64_bits",
                {"--seed", "99999999999999999999999999"},
                "expected a whole number"},
        BadCase{"max_frames_past_the_limit", {"--max-frames", "100000001"}, "--max-frames"},
        BadCase{"window_no_height", {"--window", "540x"}, "--window: expected WIDTHxHEIGHT"},
        BadCase{"window_too_small", {"--window", "100x960"}, "each from 240 to 4096"},
        BadCase{"window_too_large", {"--window", "540x99999"}, "each from 240 to 4096"},
        BadCase{"window_signed", {"--window", "+540x960"}, "--window: expected WIDTHxHEIGHT"},
        BadCase{"skill_unknown", {"--autoplay", "--bot-skill", "pro"}, "--bot-skill"},
        BadCase{"skill_without_bot", {"--bot-skill", "casual"}, "--autoplay"},
        // Whether the level is in the content is known only once the content is read (exit 2
        // too, from the run): here only the form.
        BadCase{"start_level_form", {"--start-level", "2-3"}, "expected WORLD:LEVEL"},
        BadCase{"start_level_past_the_limit", {"--start-level", "1:1000000"}, "expected WORLD"},
        BadCase{"start_level_with_replay",
                {"--replay", TAPSTRIKE_CONTENT_DIR "/build.json", "--start-level", "1:1"},
                "excludes"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(Options, AcceptedValuesReachTheRun) {
    // Gives many options at once, so this also shows that they can stand together. The seed is
    // 2^64 - 1, the largest that fits 64 bits and one less than the first seed the table refuses.
    const Parsed parsed = Parse({"--headless", "--autoplay",
                                 "--levels",   "10",
                                 "--seed",     "18446744073709551615",
                                 "--frame-dt", "0.02",
                                 "--offline",  "--data-dir",
                                 "/tmp/x",     "--bot-accuracy",
                                 "0.25",       "--bot-rescue",
                                 "no",         "--summary-json",
                                 "s.json",     "--record",
                                 "r.jsonl",    "--bot-skill",
                                 "expert",     "--start-level",
                                 "3:12"});
    // The error text goes into the failure message, because a refusal here would otherwise not say
    // which option caused it.
    ASSERT_FALSE(parsed.outcome.exitStatus.has_value()) << parsed.err;
    const AppOptions& o = parsed.outcome.options;
    EXPECT_EQ(o.command, Command::Play);
    EXPECT_TRUE(o.headless && o.autoplay && o.offline);
    EXPECT_EQ(o.levels, 10);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    // 0.02 has no exact binary form, so the comparison allows for rounding in the last places.
    EXPECT_FLOAT_EQ(o.frameSeconds, 0.02f);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o.botAccuracy, 0.25);
    EXPECT_FALSE(o.botRescue);
    EXPECT_EQ(o.summaryJson, "s.json");
    EXPECT_EQ(o.record, "r.jsonl");
    EXPECT_EQ(o.botSkill, "expert");
    // Must hold before the arrow is used below. The text 3:12 splits into world 3 and level 12.
    ASSERT_TRUE(o.startLevel.has_value());
    EXPECT_EQ(o.startLevel->world, 3);
    EXPECT_EQ(o.startLevel->level, 12);
    EXPECT_FALSE(o.noArguments);

    // A tall phone shape: 540 / 9 = 60 and 60 * 19.5 = 1170. Both sides lie within the 240 to 4096
    // that the table's window messages give.
    const Parsed tall = Parse({"--window", "540x1170"}); // 9:19.5
    ASSERT_FALSE(tall.outcome.exitStatus.has_value()) << tall.err;
    EXPECT_EQ(tall.outcome.options.windowWidth, 540);
    EXPECT_EQ(tall.outcome.options.windowHeight, 1170);
}

TEST(Options, DefaultsAndCommands) {
    // No arguments at all is a valid command line: it sets noArguments and leaves the other
    // options at their defaults.
    const Parsed none = Parse({});
    ASSERT_FALSE(none.outcome.exitStatus.has_value());
    EXPECT_TRUE(none.outcome.options.noArguments);
    EXPECT_EQ(none.outcome.options.seed, 1u);
    EXPECT_FLOAT_EQ(none.outcome.options.frameSeconds, 1.0f / 60.0f);
    EXPECT_TRUE(none.outcome.options.botRescue);
    // With no options the game is not headless; the last check of this test shows that
    // --summary-json alone is enough to change that, without --headless being given.
    EXPECT_FALSE(none.outcome.options.WantsHeadless());

    EXPECT_EQ(Parse({"--print-save"}).outcome.options.command, Command::PrintSave);
    // The two content commands are bare words followed by a folder, and each stores the folder in
    // a member of its own: checkDir here, levelsDir below.
    const Parsed check = Parse({"check-content", TAPSTRIKE_CONTENT_DIR});
    EXPECT_EQ(check.outcome.options.command, Command::CheckContent);
    EXPECT_EQ(check.outcome.options.checkDir, TAPSTRIKE_CONTENT_DIR);
    const Parsed levels = Parse({"levels", TAPSTRIKE_CONTENT_DIR});
    EXPECT_EQ(levels.outcome.options.command, Command::Levels);
    EXPECT_EQ(levels.outcome.options.levelsDir, TAPSTRIKE_CONTENT_DIR);
    EXPECT_FALSE(none.outcome.options.botSkill.has_value()) << "the bot of before by default";
    // Options that only make sense on the fixed clock ask for it.
    EXPECT_TRUE(Parse({"--summary-json", "s.json"}).outcome.options.WantsHeadless());
}

TEST(Options, HelpDocumentsEveryOptionAndExitsZero) {
    const Parsed help = Parse({"--help"});
    // Help ends the program as a refusal does, through a set exit status, and only the value 0
    // tells the two apart.
    ASSERT_TRUE(help.outcome.exitStatus.has_value());
    EXPECT_EQ(*help.outcome.exitStatus, 0);
    // This list is kept by hand: an option added to the parser is checked for its help text only
    // once it is named here too.
    for (const char* option :
         {"--headless", "--autoplay", "--levels", "--seed", "--data-dir", "--frame-dt", "--offline",
          "--ads-settings", "--summary-json", "--record", "--replay", "--print-save",
          "--bot-accuracy", "--bot-rescue", "--bot-skill", "--start-level", "--content-dir",
          "check-content", "levels"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace app
