// The screen size shared by cameras and layout.
#include "engine/render_data/screen.h"

namespace engine {

void Screen::SetSize(int widthPixels, int heightPixels) {
    ENGINE_ASSERT(
        widthPixels > 0 && heightPixels > 0,
        "screen size {}x{} must be positive; keep the last size while the window is minimised",
        widthPixels, heightPixels);
    width = widthPixels;
    height = heightPixels;
}

} // namespace engine
