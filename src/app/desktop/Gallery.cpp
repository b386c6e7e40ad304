/*
 * Renders a fixed set of scenes to PNG files: car skins, train types, views of the platform piece
 * and effects. RunGallery checks for a display and the output folder, opens a small window for its
 * GL context and runs the four groups in turn, stopping at the first failure. Each group hands
 * Gallery::Shot functions that fill a fresh engine with objects and a camera; Shot draws and saves
 * the result. The car and train groups keep their pictures and pass them to Sheet, which tiles
 * them into one image. One renderer serves all shots, and a failure's text waits in Gallery for
 * RunGallery to print.
 */
#include "app/desktop/Gallery.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/desktop/DesktopWindow.h"
#include "content/CarContent.h"
#include "content/CelebrationContent.h"
#include "content/Content.h"
#include "content/LevelContent.h"
#include "content/LookContent.h"
#include "content/PlatformPiece.h"
#include "content/ScoringContent.h"
#include "content/TrackVisuals.h"
#include "content/WorldPalette.h"
#include "level/Szlaban.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/desktop/Renderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkidMarks.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/LevelWinParticles.h"
#include "presentation/PlatformParticles.h"
#include "presentation/ShaderLodController.h"
#include "scoring/Coin.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int kCarWidth = 480, kCarHeight = 360;
constexpr int kSheetColumns = 6;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows bottom up, as the renderer reads them
};

// Each character that is not a letter or digit becomes one dash, so "Red Car 2" gives "red-car-2";
// runs of them are not merged. The cast keeps isalnum defined for negative char values.
std::string Slug(std::string_view name) {
    std::string slug;
    for (char c : name)
        slug += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
    return slug;
}

GameObject* CameraAt(Vector3 eye, Vector3 target, float fieldOfView = 38) {
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition(eye);
    go->transform()->SetRotation(Quaternion::LookRotation(target - eye));
    auto* camera = go->AddComponent<Camera>();
    camera->fieldOfView = fieldOfView;
    camera->clearFlags = Camera::ClearFlags::Skybox;
    return go;
}

// A patch of the level's ground and, when asked, a strip of road across it.
void Ground(float size, bool road) {
    const content::WorldMaterials& world = content::World();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetLocalPosition({0, -0.5f, 0});
    ground->transform()->SetLocalScale({size, 1, size});
    auto* rend = ground->AddComponent<MeshRenderer>();
    rend->mesh = Mesh::Box();
    rend->SetSharedMaterial(world.ground[0]);
    if (!road)
        return;
    GameObject* strip = GameObject::Create("Road");
    // For a centred unit box the strip spans heights 0 to 0.04 while the ground's top is at 0, so
    // the road's surface lies above the ground's and the two do not flicker.
    strip->transform()->SetLocalPosition({0, 0.02f, 0});
    strip->transform()->SetLocalScale({8, 0.04f, size});
    auto* roadRend = strip->AddComponent<MeshRenderer>();
    roadRend->mesh = Mesh::Box();
    roadRend->SetSharedMaterial(world.road);
}

// Steps every particle system of the scene by `seconds`, in frames of 1/60 s.
void Simulate(const Engine& e, float seconds) {
    // The systems are collected once, so a scene has to create its effects before the call. Time
    // is rounded up to whole frames: 0.22 s takes 14 steps, since 13 steps reach only about 0.217
    // s.
    std::vector<ParticleSystem*> systems;
    e.FindObjectsOfType(systems);
    for (float t = 0; t < seconds; t += 1.0f / 60)
        for (ParticleSystem* system : systems)
            system->Simulate(1.0f / 60);
}

class Gallery {
  public:
    Gallery(Renderer& renderer, fs::path out, std::ostream& log)
        : renderer_(renderer), out_(std::move(out)), log_(log) {}

    // Builds a scene with `build` in a fresh engine, draws it and writes it to `file` (relative to the
    // output folder); the picture is kept in *kept when asked.
    bool Shot(const std::string& file, int width, int height, const std::function<void(Engine&)>& build,
              Picture* kept = nullptr) {
        // A new engine for each shot keeps the objects of one scene out of the next. It is
        // destroyed when Shot returns, so build must not hand its objects to anything that lives
        // longer.
        Engine e;
        content::RegisterContent();
        content::ApplyLevelLook(0);
        e.input().SetScreenSize(width, height);
        build(e);
        // What this device's shader budget keeps, as in play.
        GameObject::Create("ShaderLodController")
            ->AddComponent<Brivo::ShaderLodController>()
            ->ApplyToAllMaterials();
        Picture picture{width, height, {}};
        if (!renderer_.RenderToImage(width, height, picture.rgba)) {
            error_ = "cannot draw " + file;
            return false;
        }
        RenderSettings::Reset();
        for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
            picture.rgba[i] = 255;
        const fs::path path = out_ / file;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::string error;
        if (!engine::Screenshot::WritePng(path.string(), width, height, picture.rgba, &error)) {
            error_ = error;
            return false;
        }
        log_ << "gallery: " << path.string() << "\n";
        if (kept)
            *kept = std::move(picture);
        return true;
    }

    // Tiles of equal size in rows of `columns`, each shrunk to half its size.
    bool Sheet(const std::string& file, const std::vector<Picture>& tiles, int columns) {
        // The size is taken from the first tile and the loops read that many pixels from each, so
        // all tiles must match it; columns must be above zero. No tiles means no file and still
        // success.
        if (tiles.empty())
            return true;
        const int tw = tiles[0].width / 2, th = tiles[0].height / 2;
        // Division rounded up: 3 tiles in 2 columns give (3 + 1) / 2 = 2 rows.
        const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
        const int width = tw * columns, height = th * rows;
        // Filled with 255, so cells left over in the last row stay opaque white.
        std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * height * 4, 255);
        for (std::size_t n = 0; n < tiles.size(); ++n) {
            const Picture& p = tiles[n];
            // Rows run bottom up: the first tile goes to the top left.
            const int x0 = static_cast<int>(n % columns) * tw;
            // With 8 car tiles in six columns there are 2 rows: tile 0 gets y0 = 180, the upper
            // row, and tile 7 gets x0 = 240 and y0 = 0.
            const int y0 = (rows - 1 - static_cast<int>(n / columns)) * th;
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        for (int k = 0; k < 4; ++k) {
                            // k walks the 2 by 2 block behind one sheet pixel: bit 0 steps right,
                            // bit 1 steps up a row. The mean of four bytes is at most 1020 / 4 =
                            // 255, so it fits a byte.
                            const int sx = x * 2 + (k & 1), sy = y * 2 + (k >> 1);
                            sum += p.rgba[(static_cast<std::size_t>(sy) * p.width + sx) * 4 + c];
                        }
                        sheet[(static_cast<std::size_t>(y0 + y) * width + x0 + x) * 4 + c] =
                            static_cast<std::uint8_t>(sum / 4);
                    }
        }
        std::string error;
        const fs::path path = out_ / file;
        if (!engine::Screenshot::WritePng(path.string(), width, height, sheet, &error)) {
            error_ = error;
            return false;
        }
        log_ << "gallery: " << path.string() << "\n";
        return true;
    }

    const std::string& error() const { return error_; }

  private:
    Renderer& renderer_;
    fs::path out_;
    std::ostream& log_;
    std::string error_;
};

bool Cars(Gallery& g) {
    std::vector<Picture> tiles;
    for (std::size_t id = 0; id < content::CarSkinCount(); ++id) {
        const content::CarSkin& skin = content::CarSkinAt(id);
        char name[96];
        std::snprintf(name, sizeof name, "cars/%02zu-%s.png", id, Slug(skin.name).c_str());
        Picture picture;
        const bool ok = g.Shot(
            name, kCarWidth, kCarHeight,
            [id](Engine&) {
                Ground(60, true);
                GameObject* car = content::BuildCarLook(id, nullptr);
                car->transform()->SetLocalEulerAngles({0, -130, 0});
                CameraAt({-5.2f, 4.2f, -6.4f}, {0, 0.9f, 0});
            },
            &picture);
        if (!ok)
            return false;
        tiles.push_back(std::move(picture));
    }
    return g.Sheet("cars.png", tiles, kSheetColumns);
}

bool Trains(Gallery& g) {
    std::vector<Picture> tiles;
    for (int type = 0; type < content::kTrainTypes; ++type) {
        Picture picture;
        const bool ok = g.Shot(
            "trains/type-" + std::to_string(type) + ".png", 960, 400,
            [type](Engine&) {
                Ground(200, false);
                // A wide circle about a centre far behind, so the train runs almost straight across.
                GameObject* holder = GameObject::Create("Holder");
                // This 80 matches the 80 passed for the track and the train, so the near edge of
                // the circle passes through the origin. Ten units to the side it has bent away by
                // only about 0.6. Change them together.
                holder->transform()->SetLocalPosition({0, 0, 80});
                GameObject* track = GameObject::Create("Track", holder->transform());
                auto* rend = track->AddComponent<MeshRenderer>();
                rend->mesh = content::TrackMesh(80, 0.3f);
                rend->SetSharedMaterial(content::TrackMaterial());
                content::BuildTrainLook(type, 80, 189, 3, holder->transform());
                CameraAt({-6, 7, -21}, {0, 1.8f, 1}, 34);
            },
            &picture);
        if (!ok)
            return false;
        tiles.push_back(std::move(picture));
    }
    return g.Sheet("trains.png", tiles, 2);
}

// The platform piece with one train type on each rail, from where `eye` looks at `target` (piece units).
void Piece(Vector3 eye, Vector3 target, float fov, bool green) {
    GameObject* piece = Instantiate(Resources::Load(content::kPlatformPiecePrefab));
    // Rail 0 shows Type1, rail 1 Type2 and rail 2 Type3; a name the prefab does not have is
    // skipped without an error.
    for (int rail = 0; rail < 3; ++rail)
        if (Transform* type = piece->transform()->Find("Platform/Trains" + std::to_string(rail) + "/Type" +
                                                       std::to_string(rail + 1)))
            type->gameObject()->SetActive(true);
    if (Transform* barrier = piece->transform()->Find("Platform/Szlaban")) {
        // Only a green view touches the lamps; otherwise they stay as the prefab has them. All
        // four are switched, so that no red glow remains beside the green.
        if (auto* szlaban = barrier->gameObject()->GetComponent<Brivo::Szlaban>(); szlaban && green) {
            szlaban->glowRed->gameObject()->SetActive(false);
            szlaban->glowRedCenter->gameObject()->SetActive(false);
            szlaban->glowGreen->gameObject()->SetActive(true);
            szlaban->glowGreenCenter->gameObject()->SetActive(true);
        }
    }
    CameraAt(eye, target, fov);
}

bool Pieces(Gallery& g) {
    struct View {
        const char* file;
        int width, height;
        Vector3 eye, target;
        float fov;
        bool green;
    };
    // The crossing the camera frames stands at z = 76 of the piece; the lot's centre at z = 112.
    const View views[] = {
        {"pieces/platform.png", 540, 960, {0, 150, -10}, {0, 0, 95}, 50, false},
        {"pieces/crossing.png", 720, 540, {-26, 22, 40}, {2, 1, 74}, 40, false},
        {"pieces/barrier-red.png", 480, 480, {-4, 7, 52}, {5, 3.5f, 66}, 34, false},
        {"pieces/barrier-green.png", 480, 480, {-4, 7, 52}, {5, 3.5f, 66}, 34, true},
        {"pieces/parking.png", 720, 540, {0, 55, 70}, {0, 0, 112}, 45, false},
    };
    // v is captured by reference, which holds because Shot runs the function before it returns.
    // The two barrier views share eye, target and field of view, so their pictures differ only in
    // the lamps.
    for (const View& v : views)
        if (!g.Shot(v.file, v.width, v.height, [&v](Engine&) { Piece(v.eye, v.target, v.fov, v.green); }))
            return false;
    return true;
}

bool Effects(Gallery& g) {
    const auto fireworks = [](Engine& e) {
        Ground(200, false);
        Brivo::PlatformParticles* effect = nullptr;
        {
            // The braces end the scope before particlesObjs is read, as for the coin below, whose
            // parts are found once they all exist.
            ConstructionScope scope;
            effect = content::BuildFireworks(nullptr, {0, 0, 0}, 26);
        }
        for (GameObject* firework : effect->particlesObjs)
            firework->SetActive(true);
        Simulate(e, 0.85f);
        CameraAt({0, 30, -60}, {0, 14, 0}, 50);
    };
    const auto winBurst = [](Engine& e) {
        Ground(200, true);
        GameObject* camera = CameraAt({0, 45, -38}, {0, 0, 2});
        Brivo::LevelWinParticles* win = content::BuildLevelWinParticles(camera);
        // What its start collects, without the level manager it listens to in play.
        win->gameObject()->GetComponentsInChildren(win->particles, true);
        win->Show();
        Simulate(e, 0.7f);
    };
    const auto explosion = [](Engine& e) {
        Ground(60, true);
        GameObject* boom = Instantiate(Resources::Load(content::kExplosionPrefab));
        std::vector<ParticleSystem*> systems;
        boom->GetComponentsInChildren(systems, true);
        for (ParticleSystem* system : systems)
            system->Play();
        Simulate(e, 0.22f);
        CameraAt({-6, 9, -14}, {0, 1.5f, 0}, 45);
    };
    const auto skidMarks = [](Engine&) {
        Ground(60, true);
        auto* marks = GameObject::Create("SkidMarks")->AddComponent<SkidMarks>();
        // Four wheels drifting into a left turn.
        for (float side : {-0.9f, 0.9f})
            for (float axle : {-1.3f, 1.3f}) {
                // -1 stands for no earlier mark; after that each call gets the index the previous
                // one returned, which links the marks into one track per wheel.
                int last = -1;
                for (int i = 0; i <= 40; ++i) {
                    // The angle runs from 0 to 1.4 radians over 41 points, on radii 8.1 and 9.9
                    // about x = -9, z = -6. The axles start together and drift apart: at the end
                    // the shift in x is 1.3 * 0.985 * 0.3, about 0.38 to either side.
                    const float a = static_cast<float>(i) / 40 * 1.4f;
                    const float r = 9 + side;
                    const Vector3 p{r * std::cos(a) - 9 + axle * std::sin(a) * 0.3f, 0, r * std::sin(a) - 6};
                    // Strength climbs from 0 to 1 over the first ten steps and then stays there: i
                    // = 5 gives 0.5, i = 20 gives 1.
                    last = marks->AddSkidMark(p, Vector3::up(), std::min(1.0f, static_cast<float>(i) / 10),
                                              last);
                }
            }
        CameraAt({-4, 16, -16}, {-2, 0, 0}, 45);
    };
    const auto coins = [](Engine&) {
        Ground(40, true);
        for (int ten = 0; ten < 2; ++ten) {
            GameObject* coin = nullptr;
            {
                // As a prefab is built: the coin finds its parts once they all exist.
                ConstructionScope scope;
                coin = content::BuildCoin(nullptr);
            }
            // ten serves as both index and flag: the first coin is placed at x = -1.7 with false,
            // the second at x = 1.7 with true.
            if (auto* c = coin->GetComponent<Brivo::Coin>())
                c->Init({ten ? 1.7f : -1.7f, 0, 0}, ten ? -25.0f : 30.0f, ten == 1, 0);
        }
        CameraAt({0, 3.4f, -7.5f}, {0, 1.5f, 0}, 40);
    };
    // The chain stops at the first failed shot, leaving its message in Gallery and the pictures
    // written so far on disk.
    return g.Shot("effects/fireworks.png", 540, 960, fireworks) &&
           g.Shot("effects/win-burst.png", 540, 960, winBurst) &&
           g.Shot("effects/explosion.png", 640, 480, explosion) &&
           g.Shot("effects/skid-marks.png", 640, 480, skidMarks) &&
           g.Shot("effects/coins.png", 640, 400, coins);
}

}  // namespace

int RunGallery(const GalleryCommand& command, std::ostream& out, std::ostream& err) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. This is tested before anything is created, so a run
    // without a display leaves no folder behind.
    if (!(display && *display) && !(wayland && *wayland)) {
        err << "brivo: gallery needs a display (run it under xvfb-run)\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(command.out, ec);
    if (ec || !fs::is_directory(command.out)) {
        err << "brivo: cannot make the folder " << command.out << (ec ? ": " + ec.message() : "") << "\n";
        return 1;
    }
    DesktopWindow window;
    std::string error;
    // Pictures are drawn at their own sizes, not the window's; the window is here for its GL
    // context, which is current on this thread once Open succeeds.
    if (!window.Open("Brivo gallery", 320, 240, error)) {
        err << "brivo: " << error << "\n";
        return 1;
    }
    // Declared after the window, so the renderer is destroyed first, while the GL context still
    // exists.
    std::unique_ptr<Renderer> renderer = Renderer::Create(window.gles(), Renderer::DefaultFontPath(), &error);
    if (!renderer) {
        err << "brivo: " << error << "\n";
        return 1;
    }
    Gallery gallery(*renderer, command.out, out);
    if (!Cars(gallery) || !Trains(gallery) || !Pieces(gallery) || !Effects(gallery)) {
        err << "brivo: " << gallery.error() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
