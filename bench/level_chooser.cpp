// The level chooser's Refill over 1000 level records, on one core: the level manager's
// refresh (every record cached, nothing read again) and the filter, the sort and the list's
// rows. The records are copies of a small sample level under 1000 names and titles, served
// from memory by a file manager of their own, so no disk work lies inside the timed loop.
// Starts as the game does from the build's game folder.
#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "app/StringUtil.h"
#include "editor/LevelChooser.h"
#include "game/LevelManager.h"
#include "gui/ComboBox.h"
#include "gui/FlimbsListBox.h"
#include "tools/headless/HeadlessSession.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLevelCount = 1000;

// In-memory level files that also answer the level manager's listing of "Level\*.flevel".
class SyntheticLevels : public MemoryFileManager {
public:
    void Add(const std::string& leaf, const std::string& bytes)
    {
        AddFile("Level\\" + leaf, bytes.data(), bytes.size());
        leaves_.push_back(leaf);
    }
    void ListFiles(const std::string& pattern, std::vector<std::string>& names, int) override
    {
        if (EqualsNoCase(pattern, "Level\\*.flevel"))
            names.insert(names.end(), leaves_.begin(), leaves_.end());
    }

private:
    std::vector<std::string> leaves_;
};

struct LevelChooserBench {
    LevelChooserBench()
    {
        FileHandle sample = FileHandle::FromString("Level\\s_dm_first_steps.flevel");
        const uint8_t* data = sample.IsOpen() ? sample.ReadAll() : nullptr;
        if (!data || DXManager::GetDevice() == nullptr)
            return;
        const std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(sample.Size()));
        const size_t titleAt = text.find("<title>");
        const size_t titleEnd = text.find("</title>");
        if (titleAt == std::string::npos || titleEnd == std::string::npos)
            return;
        auto levels = std::make_unique<SyntheticLevels>();
        for (int i = 0; i < kLevelCount; ++i) {
            // Titles in an order other than the names', so that the sort has work to do.
            const int key = (i * 7919) % kLevelCount;
            std::string bytes = text;
            bytes.replace(titleAt + 7, titleEnd - titleAt - 7, StringPrintf("Bench Level %04d", key));
            const char* kind = i % 3 == 0 ? "m" : "s";
            levels->Add(StringPrintf("%s_dm_bench%04d.flevel", kind, i), bytes);
        }
        levelFiles.AddMember(std::move(levels));
        levelFiles.IndexNames(nullptr, 0, nullptr);

        LevelChooserConfig config;
        config.gameType = -1;
        config.source = kLevelSourceAll;
        config.showGameType = config.showGameMode = config.showGroups = config.showSearch = config.showSort = true;
        chooser = std::make_unique<LevelChooser>(config);
        chooser->FinishPreview();
        Use use(*this);
        chooser->Refill(); // reads the 1000 summaries once
        ok = chooser->List()->GetCount() == kLevelCount;
    }
    ~LevelChooserBench()
    {
        chooser.reset();
        Levels().Clear();
    }

    // The bench's levels serve the level manager while it lives.
    struct Use {
        explicit Use(LevelChooserBench& bench) : saved(fileManager) { fileManager = &bench.levelFiles; }
        ~Use() { fileManager = saved; }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        FileManager* saved;
    };

    HeadlessSession session{1280, 720};
    FileManager levelFiles;
    std::unique_ptr<LevelChooser> chooser;
    bool ok = false;
};

LevelChooserBench& Bench()
{
    static LevelChooserBench bench;
    return bench;
}

void RefillBench(benchmark::State& state, int sort)
{
    LevelChooserBench& bench = Bench();
    if (!bench.ok) {
        state.SkipWithError("no device or sample level: run from the build's game folder");
        return;
    }
    bench.chooser->Filter("sort")->SetIntValue(sort);
    LevelChooserBench::Use use(bench);
    for (auto _ : state) {
        bench.chooser->Refill();
        benchmark::DoNotOptimize(bench.chooser->List()->GetCount());
    }
    if (bench.chooser->List()->GetCount() != kLevelCount)
        state.SkipWithError("the list lost rows");
    state.SetItemsProcessed(state.iterations() * kLevelCount);
}

void BM_LevelChooserRefillByTitle(benchmark::State& state)
{
    RefillBench(state, 0);
}
BENCHMARK(BM_LevelChooserRefillByTitle)->Unit(benchmark::kMillisecond);

void BM_LevelChooserRefillByDate(benchmark::State& state)
{
    RefillBench(state, 1);
}
BENCHMARK(BM_LevelChooserRefillByDate)->Unit(benchmark::kMillisecond);

} // namespace
