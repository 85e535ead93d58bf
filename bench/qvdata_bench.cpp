// The data builder runs on every build of the data target: these are its costly steps.
#include <benchmark/benchmark.h>

#include "tools/fontgen/glyph_font.h"
#include "tools/qvdata/data_set.h"
#include "tools/qvdata/faces.h"
#include "tools/qvdata/scenario_chunks.h"
#include "tools/qvdata/world_sources.h"

namespace {

// Times three steps of the data builder: rendering the glyph font, loading the world sources, and
// making scenario chunks and faces from them. The last two read the same folder, fixed at compile
// time through QV_SOURCE_DIR. A step that reports an error skips its benchmark with that text.
const std::string kSources = std::string(QV_SOURCE_DIR) + "/data";

void BM_RenderGlyphFont(benchmark::State& state)
{
    std::vector<uint8_t> image;
    std::string error;
    for (auto _ : state) {
        if (!qvtool::RenderGlyphFont(qvtool::BuildOptions().fontPath, image, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_RenderGlyphFont)->Unit(benchmark::kMillisecond);

void BM_LoadAndCheckWorldSources(benchmark::State& state)
{
    for (auto _ : state) {
        // Fresh objects make each pass load from empty; their destruction falls inside the timing
        // too.
        qvtool::WorldSources world;
        qvtool::SourceError error;
        if (!qvtool::LoadWorldSources(kSources, world, error)) {
            state.SkipWithError(error.Text().c_str());
            break;
        }
        benchmark::DoNotOptimize(world.persons.rows.data());
    }
}
BENCHMARK(BM_LoadAndCheckWorldSources)->Unit(benchmark::kMillisecond);

void BM_MakeScenarioChunksAndFaces(benchmark::State& state)
{
    qvtool::WorldSources world;
    qvtool::SourceError error;
    // Loading stays outside the loop, as BM_LoadAndCheckWorldSources already times it.
    if (!qvtool::LoadWorldSources(kSources, world, error)) {
        state.SkipWithError(error.Text().c_str());
        return;
    }
    for (auto _ : state) {
        auto chunks = qvtool::MakeScenarioChunks(world, 0);
        qvtool::FaceSet faces = qvtool::MakeFaces(world);
        // The sum draws on both results, so neither can be discarded as unused.
        benchmark::DoNotOptimize(chunks.size() + faces.banks.size());
    }
}
BENCHMARK(BM_MakeScenarioChunksAndFaces)->Unit(benchmark::kMillisecond);

} // namespace
