// Replay record files (JSON lines), read from a file as `--replay FILE` does; a recording that
// reads is fed through the replay pointer source frame by frame as a replay would.
#include "app/run_record.h"
#include "fuzz/fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder("record");
    const std::filesystem::path file = folder.Write("run.jsonl", std::span(data, size));
    app::RecordingReadResult read = app::ReadRunRecording(file);
    if (!read.error.empty()) return 0;
    std::vector<std::uint64_t> frames;
    for (const app::RecordedInput& input : read.recording.inputs)
        frames.push_back(input.frame);
    app::ReplayPointerSource source(std::move(read.recording.inputs));
    // Frame numbers come from the file: sample each recorded frame and the one after it rather
    // than counting up to them.
    for (const std::uint64_t frame : frames) {
        (void)source.Sample(frame);
        (void)source.Sample(frame + 1);
    }
    (void)source.LastInputFrame();
    return 0;
}
