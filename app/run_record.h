#pragma once
// Recording and replaying a run. A record file holds everything a headless run depends on
// besides the content and the code: the seed, the frame time, the device's reachability, how
// the local advert network behaves, the stored values the game starts from, and what the
// pointer did in every frame where it did something. A replay feeds the same samples back in
// the same frames, so the run repeats exactly; the file's last line holds the final state hash
// to compare with.
//
// Format: JSON lines (UTF-8, one object per line).
//   1st line  {"format":"tapstrike-run","version":1,"seed":S,"frame_dt":F,"offline":B,
//              "content_hash":"16 hex digits","ad_network":{...LocalAdNetworkSettings...},
//              "store":{"GameData":TEXT|null,"gamesPlayedSaveName":INT|null,"bonusShowTries":INT|null}}
//   then      {"frame":N,"x":X,"y":Y,"down":B,"up":B,"held":B}   one per frame in which the pointer
//              went down, went up or moved (pixels from the bottom-left corner; frames from 1)
//   last line {"end":{"frames":N,"state_hash":"16 hex digits","levels_won":W,"levels_lost":L}}
// A file cut short (a killed run) has no last line; its replay stops after the last input.

#include "engine/input/pointer_input.h"
#include "sdk/ads/ad_settings.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
}

namespace app {

/// One stored value the game reads at start-up: text or an integer, or absent.
struct StoredValue {
    std::optional<std::string> text;
    std::optional<std::int32_t> integer;
};

/// What a run starts from.
struct RunStart {
    std::uint64_t seed = 1;
    float frameSeconds = 1.0f / 60.0f;
    bool offline = false;
    std::string contentHash; ///< of the content folder, 16 hex digits
    sdk::LocalAdNetworkSettings adNetwork;
    std::map<std::string, StoredValue> store; ///< the keys the game reads, as they were
};

/// How a run ended.
struct RunEnd {
    std::uint64_t frames = 0;
    std::string stateHash; ///< 16 hex digits
    int levelsWon = 0;
    int levelsLost = 0;
};

/// One frame's pointer sample, as recorded.
struct RecordedInput {
    std::uint64_t frame = 0;
    engine::PointerSample sample;
};

/// A whole record file in memory.
struct RunRecording {
    RunStart start;
    std::vector<RecordedInput> inputs; ///< by frame, ascending
    std::optional<RunEnd> end;         ///< absent in a file cut short
};

// --- the store keys the game reads at start-up ---
/// The keys whose values a record file keeps ("GameData" and the two counters).
[[nodiscard]] std::vector<std::string> RecordedStoreKeys();
/// Their values in `store` now. A key the store failed to read (not an absent one) is left
/// absent and named in `error`, with the store's reason, when `error` is given.
[[nodiscard]] std::map<std::string, StoredValue>
ReadStoredValues(const engine::KeyValueStore& store, std::string* error = nullptr);
/// Writes `values` into `store` (absent ones are deleted); false when the store refused one of
/// the writes (it logs why), the others are still made.
[[nodiscard]] bool WriteStoredValues(engine::KeyValueStore& store,
                                     const std::map<std::string, StoredValue>& values);

/// FNV-1a over the relative paths and bytes of every file under `folder`, in path order.
[[nodiscard]] std::string HashFolder(const std::filesystem::path& folder);

// --- writing ---
/// Writes a record file line by line while the run goes; Finish adds the last line.
class RunRecorder {
public:
    /// Opens `path` for writing; check Error() after.
    RunRecorder(const std::filesystem::path& path, const RunStart& start);
    /// Empty when the file is open and every line so far was written.
    [[nodiscard]] const std::string& Error() const noexcept { return error; }
    void Input(std::uint64_t frame, const engine::PointerSample& sample);
    /// Writes the last line and closes the file; returns false (Error says why) on failure.
    bool Finish(const RunEnd& end);

private:
    void WriteLine(const std::string& line);

    std::filesystem::path path;
    std::ofstream file;
    std::string error;
};

/// Wraps the run's pointer source and records what it gives in every frame where something
/// happened; the run sees exactly what the wrapped source says.
class RecordingPointerSource final : public engine::PointerSource {
public:
    /// `recorder` must outlive the source.
    RecordingPointerSource(std::unique_ptr<engine::PointerSource> inner, RunRecorder& recorder);
    [[nodiscard]] engine::PointerSample Sample(std::uint64_t frame) override;

private:
    std::unique_ptr<engine::PointerSource> inner;
    RunRecorder& recorder;
    engine::PointerSample last;
};

// --- reading ---
/// The recording, or a message naming the file, the line and what was expected.
struct RecordingReadResult {
    RunRecording recording;
    std::string error;
};
[[nodiscard]] RecordingReadResult ReadRunRecording(const std::filesystem::path& path);

/// Gives back recorded samples in their frames; in between, the pointer stays where it was.
class ReplayPointerSource final : public engine::PointerSource {
public:
    explicit ReplayPointerSource(std::vector<RecordedInput> inputs);
    [[nodiscard]] engine::PointerSample Sample(std::uint64_t frame) override;
    /// Frame of the last recorded input (0 when there is none).
    [[nodiscard]] std::uint64_t LastInputFrame() const noexcept;

private:
    std::vector<RecordedInput> inputs;
    std::size_t next = 0;
    engine::PointerSample last;
};

/// True when `sample` only continues `previous`: nothing went down or up, and nothing moved.
[[nodiscard]] bool IsQuietContinuation(const engine::PointerSample& sample,
                                       const engine::PointerSample& previous) noexcept;

/// `value` as 16 lowercase hex digits.
[[nodiscard]] std::string HexDigits(std::uint64_t value);

} // namespace app
