// The saved document ("GameData") as the save manager reads it from the store. A document that
// reads without errors must also survive its own save: written back and read again, it gives
// the same text, so a save never turns a readable document into an unreadable one.
#include "engine/assets/json_record.h"
#include "fuzz/fuzz_support.h"
#include "game/save/save_data.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game::SaveData read;
    if (!engine::ReadJsonRecord(fuzz::AsText(data, size), read, "GameData").empty()) return 0;
    const std::string saved = engine::WriteJsonRecord(read);
    game::SaveData again;
    const engine::ContentErrors errors = engine::ReadJsonRecord(saved, again, "GameData");
    if (!errors.empty() || engine::WriteJsonRecord(again) != saved) {
        std::fprintf(stderr, "a saved document does not read back: %s\n%s\n", saved.c_str(),
                     engine::FormatErrors(errors).c_str());
        std::abort();
    }
    return 0;
}
