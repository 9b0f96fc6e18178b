// Scene and template files: the input is checked as a scene file and as a template file of a
// copy of the shipped content folder (so its fields may name the real templates and assets),
// the way the content check does it: parsed, built without hooks, and removed again.
#include "engine/core/engine.h"
#include "fuzz/fuzz_support.h"
#include "game/content_types.h"

namespace {

class ContentFileChecker {
public:
    ContentFileChecker()
        : engine(fuzz::QuietEngineConfig()), content(engine.Module<engine::Content>()) {
        std::filesystem::copy(TAPSTRIKE_CONTENT_DIR, folder.Path(),
                              std::filesystem::copy_options::recursive);
        content.Types() = game::AllContentTypes();
        (void)content.Open(
            folder.Path()); // the shipped content's own errors are its check's business
    }

    void Check(std::string_view text) {
        for (const char* file : {"fuzz/Input.scene.json", "fuzz/Input.template.json"}) {
            folder.Write(file, text);
            (void)content.CheckFile(file);
            engine.Frame(1.0f / 60.0f); // the check's scratch scene goes at the end of a frame
        }
    }

private:
    fuzz::ScratchFolder folder{"content"};
    engine::Engine engine;
    engine::Content& content;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ContentFileChecker checker;
    checker.Check(fuzz::AsText(data, size));
    return 0;
}
