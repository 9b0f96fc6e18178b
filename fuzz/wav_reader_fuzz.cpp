// WAV files as sound clips read them.
#include "engine/audio/wav_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)engine::ReadWav(std::span(data, size), "sound.wav");
    return 0;
}
