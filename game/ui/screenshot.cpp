// Screenshots through the renderer's writer.
#include "game/ui/screenshot.h"

#include "engine/assets/field_visitor.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace game {

// Joins the authored file name to the capture directory and passes the path to the installed
// writer, while DoScreenshot turns the outcome into a log line. With no writer the && stops first,
// so an empty std::function is never called.
bool ScreenCapture::Write(const std::string& fileName) const {
    return writer && writer(directory / fileName);
}

void Screenshot::DoScreenshot() {
    auto& capture = GetEngine().Module<ScreenCapture>();
    // Tested first so that a run without a renderer logs plain information, not the error kept for
    // a failed write.
    if (!capture.HasWriter()) {
        GetLog().Info("Screenshot: no renderer is present; {} was not written", ScreenshotName);
        return;
    }
    const std::filesystem::path file = capture.Directory() / ScreenshotName;
    if (capture.Write(ScreenshotName)) {
        GetLog().Info("Screenshot: wrote {}", file.string());
    } else {
        GetLog().Error("Screenshot: could not write {}", file.string());
    }
}

void Screenshot::Fields(engine::FieldVisitor& v) {
    v.Field("ScreenshotName", ScreenshotName);
}

void Screenshot::Operations(engine::OperationList& list) {
    list.Add("DoScreenshot", [this] { DoScreenshot(); });
}

} // namespace game
