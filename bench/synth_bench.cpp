// Sound recipes: how long SynthesizeClip takes to make each recipe's clip at the content's rate
// (22,050 Hz), and all twelve in a row, as every start of the game pays it when the content
// loads. Items per second in the output are samples made per second.
#include "engine/audio/audio_synth.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void BM_Recipe(benchmark::State& state, std::string_view recipe) {
    std::size_t samples = 0;
    for (auto _ : state) {
        const engine::AudioClipPtr clip = engine::SynthesizeClip(recipe);
        samples += clip->samples.size();
        benchmark::DoNotOptimize(clip->samples.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
}

void BM_AllRecipes(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        for (std::string_view recipe : engine::SynthRecipeNames()) {
            const engine::AudioClipPtr clip = engine::SynthesizeClip(recipe);
            samples += clip->samples.size();
            benchmark::DoNotOptimize(clip->samples.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
}

} // namespace

int main(int argc, char** argv) {
    for (std::string_view recipe : engine::SynthRecipeNames()) {
        const std::string name = "BM_Recipe/" + std::string(recipe);
        benchmark::RegisterBenchmark(name.c_str(), BM_Recipe, recipe)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_AllRecipes", BM_AllRecipes)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
