#include "app/LayoutTool.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "content/LevelContent.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Train.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace app {

namespace {

struct HolderReport {
    int type = -1;
    float speed = 0;
    float fillA = 0, fillB = 0;
    int piecesA = 0, piecesB = 0;
};

struct PlatformReport {
    int chunk = 0;
    int railsCount = 0;
    int trainsCount = 0;
    int trainsOnRails = 0;
    std::string parkingType;
    int parkingSize = 0;
    float parkingFillAmount = 0;
    float minTrainFillAmount = 0, maxTrainFillAmount = 0, minTrainSpeed = 0, maxTrainSpeed = 0;
    std::vector<HolderReport> holders;
};

struct LevelReport {
    int level = 0;
    std::vector<PlatformReport> platforms;
    int totalPlaces = 0;
};

const char* ParkingTypeName(Parking::ParkingType type) {
    static const char* const names[Parking::kTypeCount] = {"_2",  "_6",  "_10", "_14",   "_16",
                                                           "_20", "_24", "_28", "_32MAX"};
    return names[static_cast<int>(type)];
}

PlatformReport ReadPlatform(const Brivo::Platform& platform) {
    PlatformReport r;
    r.chunk = platform.chunkID();
    r.railsCount = platform.railsCount();
    r.trainsCount = platform.trainsCount();
    r.minTrainFillAmount = platform.minTrainFillAmount();
    r.maxTrainFillAmount = platform.maxTrainFillAmount();
    r.minTrainSpeed = platform.minTrainSpeed();
    r.maxTrainSpeed = platform.maxTrainSpeed();
    r.parkingFillAmount = platform.parkingPlacesFillAmount();
    if (platform.parking) {
        r.parkingType = ParkingTypeName(platform.parking->parkingType());
        r.parkingSize = platform.parking->myParkingSize;
    }
    for (const engine::Ref<Train>& ref : platform.trains1) {
        HolderReport h;
        if (const Train* train = ref.get(); train && train->trainTypeID >= 0) {
            h.type = train->trainTypeID;
            h.speed = train->speed;
            h.fillA = train->trainA ? train->fillAmountA() : 0;
            h.fillB = train->trainB ? train->fillAmountB() : 0;
            h.piecesA = train->KeptPiecesA();
            h.piecesB = train->KeptPiecesB();
            r.trainsOnRails += (train->trainA ? 1 : 0) + (train->trainB ? 1 : 0);
        }
        r.holders.push_back(h);
    }
    return r;
}

// Builds the level scene in an engine of its own, on an in-memory store holding only the level number.
LevelReport BuildLevel(int level) {
    LevelReport report;
    report.level = level;
    engine::Store store;
    engine::Store* previous = engine::Store::Current();
    engine::Store::SetCurrent(&store);
    {
        engine::Engine engine;
        content::RegisterLevelContent();
        engine.RegisterScene(Brivo::LevelManager::kLevelsScene, content::BuildLevelsScene);
        Brivo::LevelManager::SetCurrentLevelID(level);
        Brivo::LevelManager::currentLevelChunkID = 0;
        engine.LoadScene(Brivo::LevelManager::kLevelsScene, engine::LoadSceneMode::Additive);
        if (const auto* manager = engine.FindObjectOfType<ScenePrefabsManager>(true)) {
            for (const Brivo::Platform* platform : manager->levelPlatforms)
                if (platform)
                    report.platforms.push_back(ReadPlatform(*platform));
            report.totalPlaces = manager->GetCarsAmountInAllPlatform();
        }
    }
    engine::Store::SetCurrent(previous);
    return report;
}

// A float as the double with the same shortest decimal form, so that 0.2f prints as 0.2.
double Decimal(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc())
        return value;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

nlohmann::ordered_json ToJson(const LevelReport& report) {
    nlohmann::ordered_json platforms = nlohmann::ordered_json::array();
    for (const PlatformReport& p : report.platforms) {
        nlohmann::ordered_json holders = nlohmann::ordered_json::array();
        for (const HolderReport& h : p.holders)
            holders.push_back({{"type", h.type},
                               {"speed", Decimal(h.speed)},
                               {"fillA", Decimal(h.fillA)},
                               {"fillB", Decimal(h.fillB)},
                               {"piecesA", h.piecesA},
                               {"piecesB", h.piecesB}});
        platforms.push_back({{"chunk", p.chunk},
                             {"railsCount", p.railsCount},
                             {"trainsCount", p.trainsCount},
                             {"parkingType", p.parkingType},
                             {"parkingSize", p.parkingSize},
                             {"parkingFillAmount", Decimal(p.parkingFillAmount)},
                             {"minTrainFillAmount", Decimal(p.minTrainFillAmount)},
                             {"maxTrainFillAmount", Decimal(p.maxTrainFillAmount)},
                             {"minTrainSpeed", Decimal(p.minTrainSpeed)},
                             {"maxTrainSpeed", Decimal(p.maxTrainSpeed)},
                             {"holders", holders}});
    }
    return {{"level", report.level}, {"platforms", platforms}};
}

void PrintLevel(const LevelReport& report, std::ostream& out) {
    out << "level " << report.level << " (shown as " << Brivo::LevelManager::ShownLevelNumber(report.level)
        << "), " << report.totalPlaces << " parking places\n";
    out << std::fixed << std::setprecision(3);
    for (const PlatformReport& p : report.platforms) {
        out << "chunk " << p.chunk << ": rails " << p.railsCount << ", trains " << p.trainsCount << " ("
            << p.trainsOnRails << " on rails), parking " << p.parkingType << " (" << p.parkingSize
            << " places, fill " << p.parkingFillAmount << ")\n";
        out << "  rules: train fill " << p.minTrainFillAmount << " .. " << p.maxTrainFillAmount << ", speed "
            << p.minTrainSpeed << " .. " << p.maxTrainSpeed << "\n";
        for (std::size_t j = 0; j < p.holders.size(); ++j) {
            const HolderReport& h = p.holders[j];
            out << "  holder " << j << ": ";
            if (h.type < 0) {
                out << "removed\n";
                continue;
            }
            out << "type " << h.type << ", speed " << h.speed << ", A fill " << h.fillA << " (" << h.piecesA
                << " pieces), B fill " << h.fillB << " (" << h.piecesB << " pieces)\n";
        }
    }
    out.unsetf(std::ios::floatfield);
}

void PrintSummaryRow(const LevelReport& report, std::ostream& out) {
    int trains = 0;
    float fastest = 0;
    for (const PlatformReport& p : report.platforms) {
        trains += p.trainsOnRails;
        for (const HolderReport& h : p.holders)
            if (h.type >= 0)
                fastest = std::max(fastest, std::fabs(h.speed));
    }
    out << std::setw(6) << report.level << std::setw(8) << trains << std::setw(10) << std::fixed
        << std::setprecision(2) << fastest << std::setw(8) << report.totalPlaces << "\n";
    out.unsetf(std::ios::floatfield);
}

}  // namespace

int RunLayoutTool(const LayoutCommand& command, std::ostream& out, std::ostream& err) {
    const int first = command.level ? *command.level : (command.range ? command.range->first : -1);
    const int last = command.level ? *command.level : (command.range ? command.range->second : -1);
    if (first < 0 || last < first) {
        err << "brivo: layout needs a level number of 0 or more\n";
        return 2;
    }
    engine::Log::SetStderrEnabled(false);
    const int listener = engine::Log::AddListener([&err](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error)
            err << text << '\n';
    });

    if (command.level) {
        const LevelReport report = BuildLevel(*command.level);
        if (command.json)
            out << ToJson(report).dump() << '\n';
        else
            PrintLevel(report, out);
    } else {
        out << " level  trains   fastest  places\n";
        // Counted in 64 bits: the range may end at the last int.
        for (long long level = first; level <= last; ++level)
            PrintSummaryRow(BuildLevel(static_cast<int>(level)), out);
    }

    engine::Log::RemoveListener(listener);
    engine::Log::SetStderrEnabled(true);
    return 0;
}

}  // namespace app
