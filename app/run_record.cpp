// Record files: written line by line during the run, read whole for a replay.
#include "app/run_record.h"

#include "app/run_limits.h"
#include "engine/assets/json_limits.h"
#include "engine/storage/key_value_store.h"
#include "game/ads/bonus_by_ads.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/save/save_manager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <type_traits>

namespace app {

namespace {

// Written in the header's "format" member and compared by ReadFormat, whose messages spell the
// same text out.
constexpr std::string_view FormatName = "tapstrike-run";
// ReadFormat accepts this number alone, so any change to the members that are written or expected
// needs a new one.
constexpr int FormatVersion = 1;
/// The header carries the stored game text, which may take up to six bytes a character once
/// escaped; no other line comes near.
constexpr std::size_t MaxRecordLineBytes = 8 * engine::MaxRecordTextBytes;
/// A whole record file: millions of input lines, far more than the longest run records.
constexpr std::uint64_t MaxRecordFileBytes = std::uint64_t{256} << 20;

/// Reads the next line of `in` into `line`, without its newline; false at the end of the file.
/// A line longer than `limit` is cut there and `tooLong` set, so an endless line (/dev/zero) is
/// never read whole. `consumed` counts the bytes read.
bool NextLine(std::streambuf& in, std::string& line, std::size_t limit, bool& tooLong,
              std::uint64_t& consumed) {
    // Works on the stream buffer directly, byte by byte, so the length can be checked before each
    // byte is stored.
    line.clear();
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        ++consumed;
        if (c == '\n') return true;
        // Reached only when a further byte follows a line already at the limit, so a line of
        // exactly `limit` bytes passes. True is returned because the caller has to see `tooLong`.
        if (line.size() == limit) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts; only an end with nothing read before it is the
    // end of the file.
    return !line.empty();
}

// The start value and multiplier of the 64-bit FNV-1a hash. Changing either changes every content
// hash, and those in existing records would no longer match.
constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

// Folds bytes into a running hash, so HashFolder can feed it piece by piece with the same result
// as one long text.
void Fnv(std::uint64_t& hash, std::string_view bytes) {
    for (const char c : bytes) {
        // Without the cast, a char above 127 could be negative and widen to a value with all its
        // high bits set, giving another hash where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= FnvPrime;
    }
}

// The member names must match those in ReadAdNetwork, which demands all five. The ordered type
// writes them in this order.
nlohmann::ordered_json AdNetworkJson(const sdk::LocalAdNetworkSettings& s) {
    nlohmann::ordered_json j;
    j["loadDelaySeconds"] = s.loadDelaySeconds;
    j["fillProbability"] = s.fillProbability;
    j["displayFailureProbability"] = s.displayFailureProbability;
    j["advertDurationSeconds"] = s.advertDurationSeconds;
    j["rewardedViewerClosesEarly"] = s.rewardedViewerClosesEarly;
    return j;
}

/// True when `value` is a JSON integer that T holds.
template <typename T> bool FitsInteger(const nlohmann::json& value) {
    // The parser stores non-negative integers as unsigned, so they are compared with T's maximum
    // here: 3000000000 fits a 64-bit count but not a 32-bit int.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    }
    // Refuses anything with a fraction or exponent too: 3.0 is a floating number to the parser,
    // not an integer.
    if (!value.is_number_integer()) return false;
    const auto v = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
        return v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
    } else {
        return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
    }
}

/// Reads one member, failing with a message naming it and what was expected.
class LineReader {
public:
    // Keeps references to the path and the error text, which must outlive the reader.
    // ReadRunRecording makes one reader per line, all sharing one error.
    LineReader(const std::filesystem::path& path, int lineNumber, std::string& error)
        : path(path), lineNumber(lineNumber), error(error) {}

    // Copies the member into `into`, or leaves that untouched and returns false with the message
    // set. `expected` completes the sentence, as in "frame_dt" should be a number of seconds.
    template <typename T>
    bool Get(const nlohmann::json& object, const char* member, T& into, const char* expected) {
        const auto found = object.find(member);
        if (found == object.end())
            return Fail(member, std::string("is missing (") + expected + ")");
        // bool is an integral type in C++, so it is left out here by name; otherwise true and
        // false would be refused as non-integers.
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            // The JSON library converts any number to any integer type unchecked: 1.5e300 or
            // -1 must be refused here, not turned into some other count.
            if (!FitsInteger<T>(*found)) return Fail(member, std::string("should be ") + expected);
        }
        try {
            into = found->get<T>();
        } catch (const nlohmann::json::exception&) {
            return Fail(member, std::string("should be ") + expected);
        }
        return true;
    }

    /// A whole line is wrong: the first error is kept.
    bool FailLine(std::string_view what) {
        // Keeping the first error lets a caller add a general message after a failed Get without
        // covering the precise one.
        if (error.empty())
            error = path.string() + ":" + std::to_string(lineNumber) + ": " + std::string(what);
        return false;
    }

    bool Fail(std::string_view member, std::string_view what) {
        if (error.empty()) {
            error = path.string() + ":" + std::to_string(lineNumber) + ": \"" +
                    std::string(member) + "\" " + std::string(what);
        }
        return false;
    }

private:
    const std::filesystem::path& path;
    int lineNumber;
    std::string& error;
};

// The format is checked before the version, so an unrelated JSON file is told it is no record file
// and not that its version is wrong.
bool ReadFormat(const nlohmann::json& j, LineReader& r) {
    std::string format;
    int version = 0;
    if (!r.Get(j, "format", format, "the text \"tapstrike-run\"")) return false;
    if (format != FormatName)
        return r.Fail("format", "should be \"tapstrike-run\": not a record file");
    if (!r.Get(j, "version", version, "an integer")) return false;
    if (version != FormatVersion)
        return r.Fail("version", "is " + std::to_string(version) + "; this build reads 1");
    return true;
}

bool ReadAdNetwork(const nlohmann::json& j, LineReader& r, sdk::LocalAdNetworkSettings& a) {
    nlohmann::json ads;
    if (!r.Get(j, "ad_network", ads, "an object")) return false;
    // Get into a JSON value accepts every kind, so the kind has to be tested separately.
    if (!ads.is_object()) return r.Fail("ad_network", "should be an object");
    // The chain stops at the first member that fails, and the message names that one.
    return r.Get(ads, "loadDelaySeconds", a.loadDelaySeconds, "a number") &&
           r.Get(ads, "fillProbability", a.fillProbability, "a number") &&
           r.Get(ads, "displayFailureProbability", a.displayFailureProbability, "a number") &&
           r.Get(ads, "advertDurationSeconds", a.advertDurationSeconds, "a number") &&
           r.Get(ads, "rewardedViewerClosesEarly", a.rewardedViewerClosesEarly, "true or false");
}

/// Every key the game reads at start-up gets a value, absent where the file has none.
bool ReadStore(const nlohmann::json& j, LineReader& r, std::map<std::string, StoredValue>& into) {
    nlohmann::json store;
    if (!r.Get(j, "store", store, "an object")) return false;
    if (!store.is_object()) return r.Fail("store", "should be an object");
    // Goes by the list and not by the file, so a key in the file that is not listed is ignored.
    for (const std::string& key : RecordedStoreKeys()) {
        StoredValue value;
        const auto found = store.find(key);
        if (found != store.end() && !found->is_null()) {
            // Texts and 32-bit integers are the two kinds a stored value holds. A fraction, true
            // or 3000000000 is an error and is not rounded or cut.
            if (found->is_string())
                value.text = found->get<std::string>();
            else if (FitsInteger<std::int32_t>(*found))
                value.integer = found->get<std::int32_t>();
            else
                return r.Fail("store/" + key, "should be a text, an integer or null");
        }
        // Reached for a missing or null key too. The empty entry matters: WriteStoredValues
        // deletes such a key, so a value left from another run does not stay.
        into[key] = std::move(value);
    }
    return true;
}

// The members are read in the order the header writes them, so the first one missing is named.
bool ReadStart(const nlohmann::json& j, LineReader& r, RunStart& start) {
    if (!ReadFormat(j, r)) return false;
    double frameSeconds = 0.0;
    if (!r.Get(j, "seed", start.seed, "an unsigned integer")) return false;
    if (!r.Get(j, "frame_dt", frameSeconds, "a number of seconds")) return false;
    // Checked while still a double, before it is narrowed to a float: 0.25 passes, 0 and 0.26 do
    // not.
    if (!(frameSeconds > 0.0 && frameSeconds <= 0.25))
        return r.Fail("frame_dt", "should lie in (0, 0.25] seconds");
    start.frameSeconds = static_cast<float>(frameSeconds);
    if (!r.Get(j, "offline", start.offline, "true or false")) return false;
    if (!r.Get(j, "content_hash", start.contentHash, "a text")) return false;
    return ReadAdNetwork(j, r, start.adNetwork) && ReadStore(j, r, start.store);
}

/// `end`: the last line's "end" member.
bool ReadEnd(const nlohmann::json& end, LineReader& r, RunEnd& e) {
    if (!end.is_object() || !r.Get(end, "frames", e.frames, "an unsigned integer") ||
        !r.Get(end, "state_hash", e.stateHash, "a text") ||
        !r.Get(end, "levels_won", e.levelsWon, "an integer") ||
        !r.Get(end, "levels_lost", e.levelsLost, "an integer")) {
        // If one of the members was at fault, Get has already set its message and this one is
        // dropped. It shows only when "end" is not an object.
        return r.Fail("end", "should hold frames, state_hash, levels_won and levels_lost");
    }
    if (e.frames > MaxRunFrames)
        return r.Fail("frames", fmt::format("should be at most {}", MaxRunFrames));
    return true;
}

/// One frame's input; frames must rise from line to line, as a replay plays them in order.
bool ReadInput(const nlohmann::json& j, LineReader& r, std::uint64_t lastFrame,
               RecordedInput& input) {
    // Positions are read as doubles, the way RunRecorder::Input writes them, and narrowed once the
    // whole line has passed.
    double x = 0.0;
    double y = 0.0;
    if (!r.Get(j, "frame", input.frame, "a frame number from 1") ||
        !r.Get(j, "x", x, "a number of pixels") || !r.Get(j, "y", y, "a number of pixels") ||
        !r.Get(j, "down", input.sample.wentDown, "true or false") ||
        !r.Get(j, "up", input.sample.wentUp, "true or false") ||
        !r.Get(j, "held", input.sample.pressed, "true or false")) {
        return false;
    }
    // After a line for frame 120, another 120 is refused and 121 accepted. ReplayPointerSource
    // needs this: it moves forward through the list and gives one sample per frame.
    if (input.frame == 0 || input.frame <= lastFrame)
        return r.Fail("frame", "should be above 0 and above the frame of the line before");
    if (input.frame > MaxRunFrames)
        return r.Fail("frame", fmt::format("should be at most {}", MaxRunFrames));
    input.sample.position = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

/// Where reading a record file has got to.
struct ReadProgress {
    // Set as soon as the first non-empty line has been parsed. If it is still false at the end of
    // the file, there was no header.
    bool haveStart = false;
    // The frame of the last input accepted; 0 before the first, so inputs may start at frame 1.
    std::uint64_t lastFrame = 0;
};

/// Reads one non-empty line into `recording`: the header, an input or the end; false (the
/// message kept by `r`) at a bad line.
bool ReadLine(const std::string& text, LineReader& r, ReadProgress& progress,
              RunRecording& recording) {
    // Once the end has been read, any further non-empty line is an error, even a well-formed
    // input.
    if (recording.end) return r.Fail("end", "must be the last line");
    // Comes before the parse, so a line that breaks the limits is refused without being parsed.
    if (const auto breach = engine::CheckJsonLimits(text, MaxRecordLineBytes)) {
        return r.FailLine(breach->pointer.empty() ? breach->message
                                                  : breach->pointer + ": " + breach->message);
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return r.FailLine("not a JSON object");
    if (!progress.haveStart) { // the first line is the header
        progress.haveStart = true;
        return ReadStart(j, r, recording.start);
    }
    // After the header, an "end" member alone decides that a line is the summary; every other line
    // is read as an input.
    if (const auto end = j.find("end"); end != j.end()) {
        RunEnd e;
        if (!ReadEnd(*end, r, e)) return false;
        // Stored only once it has been read in full. A file that stops without an end line still
        // reads without error, with this left unset.
        recording.end = e;
        return true;
    }
    RecordedInput input;
    if (!ReadInput(j, r, progress.lastFrame, input)) return false;
    progress.lastFrame = input.frame;
    recording.inputs.push_back(input);
    return true;
}

} // namespace

// ---------------------------------------------------------------- store and content

std::vector<std::string> RecordedStoreKeys() {
    // The one list behind both ReadStoredValues and ReadStore. A key added here is recorded from
    // then on, while a record written before reads it as absent.
    return {std::string(game::SaveManager::GameDataKey),
            std::string(game::GameplayAnalytics::gamesPlayedSaveName),
            std::string(game::BonusByAds::bonusShowTries)};
}

// Gives an entry for every recorded key, an empty one where the store has no value. `error` may be
// null; otherwise the messages are appended to it, one per line, and reading goes on with the next
// key.
std::map<std::string, StoredValue> ReadStoredValues(const engine::KeyValueStore& store,
                                                    std::string* error) {
    std::map<std::string, StoredValue> values;
    for (const std::string& key : RecordedStoreKeys()) {
        StoredValue value;
        engine::StoreRead read = store.Read(key);
        if (!read.error.empty() && error) {
            *error += (error->empty() ? "" : "\n") + fmt::format("\"{}\": {}", key, read.error);
        }
        if (read.value) {
            // Text is moved out of the read result, which is a local copy of this loop.
            if (auto* text = std::get_if<std::string>(&*read.value)) {
                value.text = std::move(*text);
            } else {
                // An integer as the game reads it: another kind, or one too wide, reads as 0.
                value.integer = store.GetInteger(key, 0);
            }
        }
        values[key] = std::move(value);
    }
    return values;
}

bool WriteStoredValues(engine::KeyValueStore& store,
                       const std::map<std::string, StoredValue>& values) {
    bool written = true;
    for (const auto& [key, value] : values) {
        // Each call stands before `&& written`, so it is made even after an earlier failure. The
        // other way round, the first failure would skip all later keys.
        if (value.text)
            written = store.SetText(key, *value.text) && written;
        else if (value.integer)
            written = store.SetInteger(key, *value.integer) && written;
        else
            written = store.DeleteKey(key) && written;
    }
    // A store that writes in the background tells a failed write only once it has been made.
    return store.Drain() && written;
}

// Hashes relative paths and contents, so the same files give the same text wherever the folder
// lies. A folder with no files gives the start value, cbf29ce484222325.
std::string HashFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(std::filesystem::relative(it->path(), folder, ec));
    }
    // Directory iteration has no fixed order; without the sort, the same folder could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = FnvOffset;
    for (const std::filesystem::path& file : files) {
        // The generic form uses forward slashes on every platform, so the hash does not depend on
        // the system's separator.
        Fnv(hash, file.generic_string());
        // A zero byte cannot be part of a file name, so it marks where the name ends: file "a"
        // holding "bc" and file "ab" holding "c" hash differently.
        Fnv(hash, std::string_view("\0", 1));
        std::ifstream in(folder / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        Fnv(hash, bytes);
    }
    return HexDigits(hash);
}

// Always 16 digits, padded with zeros: 255 gives "00000000000000ff". The array's 17th place is for
// the terminating zero.
std::string HexDigits(std::uint64_t value) {
    std::array<char, 17> text{};
    // std::uint64_t is unsigned long on some platforms, so the cast makes the argument match %llx.
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
    return text.data();
}

// True when a replay can rebuild the sample from the one before it. This has to agree with what
// ReplayPointerSource::Sample returns for a frame without a line, or recording and replay drift
// apart.
bool IsQuietContinuation(const engine::PointerSample& sample,
                         const engine::PointerSample& previous) noexcept {
    return !sample.wentDown && !sample.wentUp && sample.pressed == previous.pressed &&
           sample.position == previous.position;
}

// ---------------------------------------------------------------- writing

RunRecorder::RunRecorder(const std::filesystem::path& path, const RunStart& start)
    : path(path), file(path, std::ios::out | std::ios::trunc) {
    if (!file) {
        // With the error set, WriteLine does nothing, so the recorder can still be called; Finish
        // then returns false.
        error = path.string() + ": cannot open the record file for writing";
        return;
    }
    nlohmann::ordered_json header;
    header["format"] = FormatName;
    header["version"] = FormatVersion;
    header["seed"] = start.seed;
    // Widening a float to a double is exact, so narrowing it again in ReadStart gives the very
    // same frame time.
    header["frame_dt"] = static_cast<double>(start.frameSeconds);
    header["offline"] = start.offline;
    header["content_hash"] = start.contentHash;
    header["ad_network"] = AdNetworkJson(start.adNetwork);
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    // An absent value is written as null, which ReadStore turns back into an absent one.
    for (const auto& [key, value] : start.store) {
        if (value.text)
            store[key] = *value.text;
        else if (value.integer)
            store[key] = *value.integer;
        else
            store[key] = nullptr;
    }
    header["store"] = std::move(store);
    WriteLine(header.dump());
}

// The names and kinds must match ReadInput, which also expects frames that start at 1 and rise
// from call to call.
void RunRecorder::Input(std::uint64_t frame, const engine::PointerSample& sample) {
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["x"] = static_cast<double>(sample.position.x);
    line["y"] = static_cast<double>(sample.position.y);
    line["down"] = sample.wentDown;
    line["up"] = sample.wentUp;
    line["held"] = sample.pressed;
    WriteLine(line.dump());
}

// Writes the end line, which has to be the last, and closes the file. The result covers the whole
// recording: false if opening, any line or the close failed.
bool RunRecorder::Finish(const RunEnd& end) {
    nlohmann::ordered_json summary;
    summary["frames"] = end.frames;
    summary["state_hash"] = end.stateHash;
    summary["levels_won"] = end.levelsWon;
    summary["levels_lost"] = end.levelsLost;
    nlohmann::ordered_json line;
    line["end"] = std::move(summary);
    WriteLine(line.dump());
    if (file.is_open()) {
        // Buffered text may reach the disk only at the close, so a full disk can show up here
        // although every line seemed to be written.
        file.close();
        if (file.fail() && error.empty())
            error = path.string() + ": writing the record file failed";
    }
    return error.empty();
}

void RunRecorder::WriteLine(const std::string& line) {
    // After a first failure nothing more is written, so no line can follow a gap.
    if (!error.empty()) return;
    file << line << '\n';
    if (!file) error = path.string() + ": writing the record file failed (disk full?)";
}

// Owns the inner source but only refers to the recorder, which must outlive it.
RecordingPointerSource::RecordingPointerSource(std::unique_ptr<engine::PointerSource> inner,
                                               RunRecorder& recorder)
    : inner(std::move(inner)), recorder(recorder) {}

// Passes the inner source's sample on unchanged and records it only when it brings news. A press
// at frame 10, held still and released at frame 41, takes two lines.
engine::PointerSample RecordingPointerSource::Sample(std::uint64_t frame) {
    // Without an inner source, each frame gives a default sample.
    const engine::PointerSample sample = inner ? inner->Sample(frame) : engine::PointerSample{};
    if (!IsQuietContinuation(sample, last)) recorder.Input(frame, sample);
    // Updated for quiet samples too, so the comparison is with the frame just before, as in a
    // replay.
    last = sample;
    return sample;
}

// ---------------------------------------------------------------- reading

RecordingReadResult ReadRunRecording(const std::filesystem::path& path) {
    RecordingReadResult result;
    std::ifstream in(path);
    if (!in) {
        result.error = path.string() + ": cannot open the record file";
        return result;
    }
    ReadProgress progress;
    std::string text;
    bool tooLong = false;
    std::uint64_t consumed = 0;
    for (int lineNumber = 1; NextLine(*in.rdbuf(), text, MaxRecordLineBytes, tooLong, consumed);
         ++lineNumber) {
        // Built anew for each line to carry its number; the first error ends the reading, so one
        // shared text is enough.
        LineReader r(path, lineNumber, result.error);
        if (tooLong) {
            r.FailLine(fmt::format("longer than {} bytes; not a line of a record file",
                                   MaxRecordLineBytes));
            return result;
        }
        // Checked after each line, so the file can run past the limit by one line at most, and
        // that line is itself bounded.
        if (consumed > MaxRecordFileBytes) {
            r.FailLine(fmt::format("the file goes on past {} bytes; a record file is shorter",
                                   MaxRecordFileBytes));
            return result;
        }
        // Blank lines are skipped but still counted, so line numbers in messages match the file.
        if (text.empty()) continue;
        // On an error the result also holds whatever was read before it, so callers must look at
        // `error` first.
        if (!ReadLine(text, r, progress, result.recording)) return result;
    }
    if (!progress.haveStart)
        result.error = path.string() + ": empty: a record file starts with its header line";
    return result;
}

// Expects the inputs in rising frame order, as ReadInput enforces; the cursor `next` only moves
// forward.
ReplayPointerSource::ReplayPointerSource(std::vector<RecordedInput> inputs)
    : inputs(std::move(inputs)) {}

// Must be called with rising frames, because an input once passed is not returned to. With lines
// at frames 10 (down, held) and 41 (up), frames 11 to 40 give the position of frame 10, still held
// but without the press.
engine::PointerSample ReplayPointerSource::Sample(std::uint64_t frame) {
    while (next < inputs.size() && inputs[next].frame < frame)
        ++next; // frames already gone by
    if (next < inputs.size() && inputs[next].frame == frame) {
        last = inputs[next++].sample;
        return last;
    }
    engine::PointerSample quiet = last;
    // A press or release belongs to its one frame. If the flags stayed set, each following frame
    // would count as another tap.
    quiet.wentDown = false;
    quiet.wentUp = false;
    last = quiet;
    return quiet;
}

// The last entry has the highest frame because the list rises; 0 stands for no input, as frames
// start at 1.
std::uint64_t ReplayPointerSource::LastInputFrame() const noexcept {
    return inputs.empty() ? 0 : inputs.back().frame;
}

} // namespace app
