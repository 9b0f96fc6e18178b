/*
 * Registers the UI behaviours by name, and the Sprite asset type together with a load-time check.
 * That check turns the sprite's file name into a path under the content folder, has ReadPngSize
 * read the picture's header and stores the result as the sprite's pixel size. A failure is
 * appended to the error list under the sprite's "file" pointer, and the size is then left as it
 * was.
 */
#include "engine/ui/ui_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"

#include <array>
#include <cstring>
#include <fstream>

namespace engine {

std::optional<Vec2> ReadPngSize(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the picture file";
        return std::nullopt;
    }
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width and height at offsets 16 and 20. A shorter file is refused by the gcount test.
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (in.gcount() < 24 || std::memcmp(head.data(), signature, 8) != 0 ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
        error = "expected a PNG picture";
        return std::nullopt;
    }
    auto u32 = [&](std::size_t at) {
        // Big-endian, so 00 00 01 00 gives 256. The top byte is made unsigned before the shift
        // because 0x80 << 24 does not fit in an int.
        return static_cast<float>(static_cast<std::uint32_t>(head[at]) << 24 | head[at + 1] << 16 |
                                  head[at + 2] << 8 | head[at + 3]);
    };
    return Vec2(u32(16), u32(20));
}

void RegisterUiTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets) {
    behaviours.Register<Canvas>("Canvas");
    behaviours.Register<RectLayout>("RectLayout");
    behaviours.Register<CanvasGroup>("CanvasGroup");
    behaviours.Register<Image>("Image");
    behaviours.Register<TextLabel>("TextLabel");
    behaviours.Register<Slider>("Slider");
    behaviours.Register<Button>("Button");
    assets.Register<Sprite>("Sprite", [](Sprite& sprite, const std::filesystem::path& contentDir,
                                         ContentError& where, ContentErrors& errors) {
        where.pointer = AppendPointer(where.pointer, "file");
        if (sprite.file.empty()) {
            where.message = "expected the path of a PNG picture in the content folder";
            errors.push_back(where);
            return;
        }
        const std::filesystem::path path = std::filesystem::path(sprite.file).lexically_normal();
        // Works on the normalised path: "a/../b.png" has become "b.png" and passes, while
        // "a/../../b.png" has become "../b.png" and is refused.
        if (path.is_absolute() || (!path.empty() && *path.begin() == "..")) {
            where.message = "expected a path inside the content folder, got '" + sprite.file + "'";
            errors.push_back(where);
            return;
        }
        std::string error;
        if (const auto size = ReadPngSize(contentDir / path, error)) {
            sprite.pixelSize = *size;
        } else {
            where.message = error + " '" + sprite.file + "'";
            errors.push_back(where);
        }
    });
}

} // namespace engine
