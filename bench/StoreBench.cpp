// Cost of a save point: one commit of the store to its file, as the game makes it when a level is stored, the
// balance is saved or a daily bonus is claimed. The store sits in the system's temp folder, on disk; a store
// of a played game holds about two hundred entries (remote settings, cars, counters). "worst_us" is the
// slowest commit of the run: the ones that fold the WAL back into the main file cost most.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveScope.h"
#include "platform/store/Store.h"

namespace {

namespace fs = std::filesystem;

class StoreOnDisk {
  public:
    explicit StoreOnDisk(int entries) {
        dir_ = fs::temp_directory_path() / ("brivo-store-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        store_.Open((dir_ / "brivo.db").string());
        for (int i = 0; i < entries; ++i) {
            store_.SetString("setting" + std::to_string(i) + "_String",
                             "value of setting " + std::to_string(i));
            store_.SetObscuredInt("c" + std::to_string(i), 1);
        }
        store_.Save();
        engine::Store::SetCurrent(&store_);
    }
    ~StoreOnDisk() {
        engine::Store::SetCurrent(nullptr);
        store_.Close();
        fs::remove_all(dir_);
    }
    bool ok() const { return store_.IsOpen(); }

  private:
    fs::path dir_;
    engine::Store store_;
};

// Runs `savePoint` once an iteration and reports the slowest one.
template <typename SavePoint>
void MeasureSavePoints(benchmark::State& state, SavePoint savePoint) {
    StoreOnDisk store(static_cast<int>(state.range(0)));
    if (!store.ok()) {
        state.SkipWithError("cannot open a store in the temp folder");
        return;
    }
    double worst = 0;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!savePoint(++i)) {
            state.SkipWithError("a save failed");
            return;
        }
        worst =
            std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_us"] = worst * 1e6;
}

// The level stored when a level loads.
void BM_SavePointLevel(benchmark::State& state) {
    MeasureSavePoints(state, [](int i) {
        engine::ObscuredPrefs::SetInt("currentLevelID", i);
        return engine::ObscuredPrefs::Save();
    });
}
BENCHMARK(BM_SavePointLevel)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// A daily bonus claim: coins, a car unlocked and switched on, and the reward index, in one commit.
void BM_SavePointDailyBonusClaim(benchmark::State& state) {
    MeasureSavePoints(state, [](int i) {
        engine::SaveScope claim;
        engine::ObscuredPrefs::SetInt("coinsValue", i * 100);
        engine::ObscuredPrefs::SetInt("c" + std::to_string(i % 24), 1);
        engine::ObscuredPrefs::SetInt("sis" + std::to_string(i % 24), 1);
        engine::ObscuredPrefs::SetInt("dbri", i);
        return engine::ObscuredPrefs::Save();
    });
}
BENCHMARK(BM_SavePointDailyBonusClaim)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
