// The PNG header read that gives a sprite its size in pixels.
#include "engine/ui/ui_types.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder("png");
    const std::filesystem::path file = folder.Write("picture.png", std::span(data, size));
    std::string error;
    (void)engine::ReadPngSize(file, error);
    return 0;
}
