// Cube model assets ("VoxelModel"): loaded as the one asset of a content folder with its check;
// a model that passes is expanded into its cells as the voxel conversion does.
#include "fuzz/fuzz_support.h"
#include "game/voxel/voxel_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::AssetFileLoader loader;
    if (!loader.Load(fuzz::AsText(data, size)).empty()) return 0;
    if (const game::VoxelModel* model = loader.Find<game::VoxelModel>()) {
        (void)model->Cells();
        (void)model->Height();
    }
    return 0;
}
