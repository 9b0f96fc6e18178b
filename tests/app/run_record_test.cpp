// Record files: what is written reads back the same, a replayed pointer gives back every frame
// as it was, and broken files are refused with the line and member named.
#include "app/run_record.h"
#include "app_test_support.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/storage/memory_key_value_store.h"
#include "engine/storage/sqlite_key_value_store.h"
#include "tests/support/store_faults.h"

#include <gtest/gtest.h>

#include <fstream>

namespace app {
namespace {

using testing::TemporaryDirectory;

// Tests the record file of a run from writing to replay, and the errors for files that can't be
// used. RunRecorder writes a start, such as the one built here, then the pointer frames that
// RecordingPointerSource passes to it, then an end; ReadRunRecording turns the file back into
// these parts, and ReplayPointerSource plays the frames again. Two further tests move stored
// values into and out of a key-value store. The table of broken files starts many rows from one
// good header, so that the fault sits on a later line.
RunStart SomeStart() {
    RunStart start;
    start.seed = 77;
    // 1/60 has no exact binary form, so it shows whether the number is written with enough digits
    // to come back as the same float.
    start.frameSeconds = 1.0f / 60.0f;
    start.offline = true;
    start.contentHash = "0123456789abcdef";
    start.adNetwork.loadDelaySeconds = 0.25;
    start.adNetwork.fillProbability = 0.5;
    // The three entries cover the states a stored value can have: text, integer and neither. The
    // quotes in this text must be escaped in the file, which is JSON itself.
    start.store["GameData"].text = "{\"money\":3}";
    start.store["gamesPlayedSaveName"].integer = 4;
    // Naming the key with an empty value records that it was absent, which differs from not
    // listing it: WriteStoredValues removes such a key from the store.
    start.store["bonusShowTries"] = {};
    return start;
}

TEST(RunRecord, WhatIsRecordedReadsBackAndReplaysFrameForFrame) {
    TemporaryDirectory dir;
    const auto path = dir.path / "run.jsonl";

    // A scripted finger, recorded on its way to the engine: a tap, a drag and a release.
    auto scripted = std::make_unique<engine::ScriptedPointerSource>();
    scripted->TapAt(3, {100.5f, 200.25f});
    // A third is another number without an exact form, for the bit-for-bit comparison of positions
    // at the end.
    scripted->PressAt(10, {1.0f / 3.0f, 5.0f});
    scripted->MoveAt(12, {7.0f, 9.0f});
    scripted->ReleaseAt(15);
    // What the engine would have been given, one sample per frame, kept to compare with the
    // replay. Frames count from 1, so frame n is at index n - 1.
    std::vector<engine::PointerSample> seen;
    {
        // The recorder is made before the source that uses it and so outlives it. Both are gone at
        // the end of this block, before the file is read.
        RunRecorder recorder(path, SomeStart());
        // A recorder that can't write says so through Error, so this is checked before any frame
        // goes in.
        ASSERT_EQ(recorder.Error(), "");
        RecordingPointerSource source(std::move(scripted), recorder);
        for (std::uint64_t frame = 1; frame <= 20; ++frame)
            seen.push_back(source.Sample(frame));
        // The values are frames, state hash, levels won and levels lost. Won and lost differ, 2
        // and 1, so that swapping them would show.
        ASSERT_TRUE(recorder.Finish({20, "fedcba9876543210", 2, 1}));
    }

    const RecordingReadResult read = ReadRunRecording(path);
    ASSERT_EQ(read.error, "");
    const RunRecording& r = read.recording;
    EXPECT_EQ(r.start.seed, 77u);
    EXPECT_EQ(r.start.frameSeconds, 1.0f / 60.0f); // exactly: the float survives the text
    EXPECT_TRUE(r.start.offline);
    EXPECT_EQ(r.start.contentHash, "0123456789abcdef");
    EXPECT_DOUBLE_EQ(r.start.adNetwork.fillProbability, 0.5);
    EXPECT_EQ(r.start.store.at("GameData").text, "{\"money\":3}");
    EXPECT_EQ(r.start.store.at("gamesPlayedSaveName").integer, 4);
    // The entry must exist and hold neither text nor integer; at() would throw if the key had been
    // dropped from the file.
    EXPECT_FALSE(r.start.store.at("bonusShowTries").text ||
                 r.start.store.at("bonusShowTries").integer);
    // The end is optional in a recording, so it must be known to be there before its members are
    // read.
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(r.end->frames, 20u);
    EXPECT_EQ(r.end->stateHash, "fedcba9876543210");
    EXPECT_EQ(r.end->levelsWon, 2);
    EXPECT_EQ(r.end->levelsLost, 1);
    // Only frames where something happened are written.
    EXPECT_LT(r.inputs.size(), 10u);

    // The replay gets fewer than 10 written frames but is asked for all 20, so it has to answer at
    // least 11 of them from what came before, such as a finger that is still held down.
    ReplayPointerSource replay(r.inputs);
    for (std::uint64_t frame = 1; frame <= 20; ++frame) {
        const engine::PointerSample again = replay.Sample(frame);
        const engine::PointerSample& was = seen[frame - 1];
        EXPECT_EQ(again.wentDown, was.wentDown) << "frame " << frame;
        EXPECT_EQ(again.wentUp, was.wentUp) << "frame " << frame;
        EXPECT_EQ(again.pressed, was.pressed) << "frame " << frame;
        EXPECT_EQ(again.position, was.position) << "frame " << frame; // bit for bit
    }
}

// Two separate limits: 8388608 bytes (8 * 1048576) for one line and 268435456 bytes (256 *
// 1048576) for the file. Without them, a read of an endless file would not finish.
TEST(RunRecord, AnEndlessFileIsRefusedAfterAFixedSize) {
    // /dev/zero has no line ends; a file of endless short lines is cut at the file's limit.
    EXPECT_EQ(ReadRunRecording("/dev/zero").error,
              "/dev/zero:1: longer than 8388608 bytes; not a line of a record file");
    TemporaryDirectory dir;
    const auto path = dir.path / "long.jsonl";
    {
        // Lines that each read, padded to a mebibyte with the spaces JSON allows after a value.
        std::ofstream file(path);
        // A complete, valid header, so that the reader goes on to the frames and meets the size
        // limit instead of an earlier error.
        file << R"({"format":"tapstrike-run","version":1,"seed":1,"frame_dt":0.02,"offline":false,)"
             << R"("content_hash":"x","ad_network":{"loadDelaySeconds":1,"fillProbability":1,)"
             << R"("displayFailureProbability":0,"advertDurationSeconds":5,)"
             << R"("rewardedViewerClosesEarly":false},"store":{"GameData":null}})"
             << "\n";
        const std::string padding(1u << 20, ' ');
        // 257 lines of more than 1048576 bytes each go past 256 * 1048576, while each line stays
        // far below the limit for a line. The frame numbers rise, as the reader demands.
        for (int frame = 1; frame <= 257; ++frame) {
            file << R"({"frame":)" << frame << R"(,"x":1,"y":2,"down":false,"up":false,)"
                 << R"("held":false})" << padding << "\n";
        }
    }
    // The stream was closed at the end of the block above, so the whole text has reached the file
    // by now.
    const RecordingReadResult read = ReadRunRecording(path);
    EXPECT_NE(read.error.find("the file goes on past 268435456 bytes"), std::string::npos)
        << read.error;
}

TEST(RunRecord, StoredValuesGoIntoAStoreAndComeBackOut) {
    engine::MemoryKeyValueStore store;
    // Values from before, to show that writing replaces the one and removes the other, and does
    // not just fill in what is missing.
    store.SetText("GameData", "stale");
    store.SetInteger("bonusShowTries", 9);
    std::map<std::string, StoredValue> values;
    values["GameData"].text = "{}";
    values["gamesPlayedSaveName"].integer = 2;
    values["bonusShowTries"] = {}; // absent in the recording: removed
    EXPECT_TRUE(WriteStoredValues(store, values));
    const auto back = ReadStoredValues(store);
    EXPECT_EQ(back.at("GameData").text, "{}");
    EXPECT_EQ(back.at("gamesPlayedSaveName").integer, 2);
    EXPECT_FALSE(store.HasKey("bonusShowTries"));
}

// What the game starts from: a value the store fails to read is told, never read as absent (the
// session then refuses to start rather than save over it).
TEST(RunRecord, AStoredValueTheStoreFailsToReadIsToldNotTakenForAbsent) {
    TemporaryDirectory data;
    engine::StoreOpenResult opened = engine::SqliteKeyValueStore::Open(data.path, {});
    // Ends the test with the reason if the store did not open, since the pointer is used from here
    // on.
    ASSERT_TRUE(opened.store) << opened.error;
    ASSERT_TRUE(opened.store->SetText("GameData", "{}"));
    std::string error;
    (void)ReadStoredValues(*opened.store, &error);
    // Shows first that a good read leaves the error empty, so the message further down can only
    // come from hiding the values.
    EXPECT_EQ(error, "");
    // Works on the same database file through a connection of its own, while the store stays open,
    // so its next read fails.
    tapstrike::testing_support::SecondConnection(opened.store->FilePath()).HideValues();
    (void)ReadStoredValues(*opened.store, &error);
    EXPECT_NE(error.find("\"GameData\": storage: reading a value failed"), std::string::npos)
        << error;
}

// One file to refuse: its whole text, and a part of the expected error. A message such as ":2:
// ..." also fixes the line that gets the blame.
struct BrokenFile {
    const char* name;
    std::string text;
    const char* message;
};

class BrokenRecordFiles : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenRecordFiles, AreRefusedNamingLineAndMember) {
    TemporaryDirectory dir;
    const auto path = dir.path / "run.jsonl";
    // The unnamed stream closes at the end of the statement, so the text is written out before the
    // reader opens the file.
    std::ofstream(path) << GetParam().text;
    const RecordingReadResult read = ReadRunRecording(path);
    EXPECT_NE(read.error.find(GetParam().message), std::string::npos) << "told: " << read.error;
    // Checked for every row: the error must name the file too, not just the line and the member.
    EXPECT_NE(read.error.find(path.string()), std::string::npos) << "told: " << read.error;
}

const std::string GoodHeader =
    R"({"format":"tapstrike-run","version":1,"seed":1,"frame_dt":0.016666668,"offline":false,"content_hash":"x",)"
    R"("ad_network":{"loadDelaySeconds":1,"fillProbability":1,"displayFailureProbability":0,)"
    R"("advertDurationSeconds":5,"rewardedViewerClosesEarly":false},"store":{"GameData":null}})"
    "\n";

// Rows with a bad header stop at the bad member: negative_seed has no frame_dt, so the reader must
// report the seed before it misses the rest. The limits are passed by little where that is
// possible: endless_line has 8388608 + 10 spaces, and input_frame_past_the_limit is 100000000 + 1.
// In end_frames_past_the_limit the count still fits 64 bits, so it is the limit that refuses it
// and not the type.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRecordFiles,
    ::testing::Values(
        BrokenFile{"empty", "", "empty"},
        BrokenFile{"not_json", "hello\n", ":1: not a JSON object"},
        BrokenFile{"other_format",
                   R"({"format":"something-else","version":1})"
                   "\n",
                   "not a record file"},
        BrokenFile{"newer_version",
                   R"({"format":"tapstrike-run","version":7})"
                   "\n",
                   "\"version\""},
        BrokenFile{"frame_dt_text",
                   R"({"format":"tapstrike-run","version":1,"seed":1,"frame_dt":"fast"})"
                   "\n",
                   "\"frame_dt\" should be a number"},
        BrokenFile{"input_without_frame",
                   GoodHeader + R"({"x":1,"y":2,"down":true,"up":false,"held":true})"
                                "\n",
                   ":2: \"frame\" is missing"},
        BrokenFile{"frames_backwards",
                   GoodHeader +
                       R"({"frame":5,"x":1,"y":2,"down":true,"up":false,"held":true})"
                       "\n" +
                       R"({"frame":4,"x":1,"y":2,"down":false,"up":true,"held":false})"
                       "\n",
                   ":3: \"frame\""},
        // Numbers that no integer member holds are refused, never converted to some other count.
        BrokenFile{"version_too_large",
                   R"({"format":"tapstrike-run","version":1.5e300})"
                   "\n",
                   "\"version\" should be an integer"},
        BrokenFile{"negative_seed",
                   R"({"format":"tapstrike-run","version":1,"seed":-1})"
                   "\n",
                   "\"seed\" should be an unsigned integer"},
        BrokenFile{
            "stored_integer_too_large",
            R"({"format":"tapstrike-run","version":1,"seed":1,"frame_dt":0.02,"offline":false,"content_hash":"x",)"
            R"("ad_network":{"loadDelaySeconds":1,"fillProbability":1,"displayFailureProbability":0,)"
            R"("advertDurationSeconds":5,"rewardedViewerClosesEarly":false},"store":{"bonusShowTries":99999999999}})"
            "\n",
            "\"store/bonusShowTries\" should be"},
        BrokenFile{
            "end_count_too_large",
            GoodHeader +
                R"({"end":{"frames":3,"state_hash":"a","levels_won":2.5e40,"levels_lost":0}})"
                "\n",
            ":2: \"levels_won\" should be an integer"},
        // Refused before the line is built, at the value that goes too deep.
        BrokenFile{
            "nested_too_deep",
            GoodHeader + R"({"frame":1,"x":)" + std::string(300, '[') + std::string(300, ']') +
                "}\n",
            ":2: /x/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"},
        BrokenFile{
            "end_frames_past_the_limit",
            GoodHeader +
                R"({"end":{"frames":18446744073709551615,"state_hash":"a","levels_won":0,"levels_lost":0}})"
                "\n",
            ":2: \"frames\" should be at most 100000000"},
        BrokenFile{"input_frame_past_the_limit",
                   GoodHeader +
                       R"({"frame":100000001,"x":1,"y":2,"down":true,"up":false,"held":true})"
                       "\n",
                   ":2: \"frame\" should be at most 100000000"},
        BrokenFile{"endless_line", GoodHeader + std::string((8u << 20) + 10, ' '),
                   ":2: longer than 8388608 bytes"},
        BrokenFile{"line_after_end",
                   GoodHeader +
                       R"({"end":{"frames":3,"state_hash":"a","levels_won":0,"levels_lost":0}})"
                       "\n" +
                       R"({"frame":4,"x":1,"y":2,"down":true,"up":false,"held":true})"
                       "\n",
                   "last line"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

} // namespace
} // namespace app
