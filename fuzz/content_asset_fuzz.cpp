// Asset files ({"type": "...", "fields": {...}}) of every type the game registers, opened as the
// one asset of a content folder: the file's shape, the fields, and each type's load-time check
// (pictures and sounds named by sprites and clips, curves, controllers, cube models, records).
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::AssetFileLoader loader;
    (void)loader.Load(fuzz::AsText(data, size));
    return 0;
}
