/*
 * Tests the life of scenes, the lookup of objects and the building of prefab copies. Scenes and
 * prefabs are registered as builder functions, which run when a load or an Instantiate asks for
 * them. Asynchronous scene operations wait for the next step, so those tests check the state
 * before and after one. Recorder components write life-cycle calls to a log, and Take() both
 * returns and empties the fixture's log, so an early Take() discards setup noise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"

namespace engine {
namespace {

using test::CallLog;

class Marker : public Behaviour {};
// The unnamed namespace keeps this type apart from a class of the same name in another translation
// unit, so Singleton<GameManager> here has a cache of its own.
class GameManager : public Behaviour {};

// Registers a scene that builds a root `<root>` (with a Recorder and a Marker) and a child `<root>Child`.
void RegisterSceneWithRoot(CallLog& log, const std::string& scene, const std::string& root) {
    // The root name is copied because the builder runs long after this function has returned. The
    // log is held by reference and must outlive the registration.
    SceneManager::Register(scene, [&log, root](Scene&) {
        GameObject* go = GameObject::Create(root);
        // With recordFrames off, per-frame calls stay out of the log, so the expected lists do not
        // depend on how many steps a test takes.
        go->AddComponent<test::Recorder>(log, root)->recordFrames = false;
        go->AddComponent<Marker>();
        GameObject::Create(root + "Child", go->transform());
    });
}

class SceneTest : public test::EngineFixture {};

// The call itself builds nothing: until the next step neither the objects nor the scene can be
// found. That one step then builds the scene, completes the operation and goes as far as Start.
TEST_F(SceneTest, LoadSceneAsyncBuildsInTheNextFrame) {
    RegisterSceneWithRoot(log, "Level", "level");
    auto op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("level"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("Level"), nullptr);

    Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    Scene* level = SceneManager::GetSceneByName("Level");
    ASSERT_NE(level, nullptr);
    GameObject* root = GameObject::Find("level");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->scene(), level);
    EXPECT_EQ(GameObject::Find("levelChild")->scene(), level);
    // The child belongs to the scene but is not listed among its roots.
    EXPECT_EQ(level->rootObjects(), std::vector<GameObject*>{root});
    EXPECT_EQ(Take(), (CallLog{"level.Awake", "level.OnEnable", "level.Start"}));
}

// Loads Level over Menu in both modes. An additive load leaves Menu active and gives two scenes; a
// single load destroys Menu and makes Level the active one. The kept object survives both and does
// not add to the scene count.
TEST_F(SceneTest, LoadModeDecidesWhatSurvives) {
    struct Case {
        const char* name;
        LoadSceneMode mode;
        bool menuSurvives;
        const char* activeScene;
        int sceneCount;
    };
    const std::vector<Case> cases = {
        {"additive keeps the loaded scene", LoadSceneMode::Additive, true, "Menu", 2},
        {"single replaces it", LoadSceneMode::Single, false, "Level", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog calls;
        Engine fresh;
        // Registered anew in each pass, because the builders refer to this pass's log.
        RegisterSceneWithRoot(calls, "Menu", "menu");
        RegisterSceneWithRoot(calls, "Level", "level");
        ASSERT_NE(SceneManager::LoadScene("Menu"), nullptr);
        GameObject* keeper = GameObject::Create("keeper");
        // The child is not marked itself; it must survive because its root is.
        GameObject::Create("keeperChild", keeper->transform());
        SceneManager::DontDestroyOnLoad(keeper);

        auto op = SceneManager::LoadSceneAsync("Level", c.mode);
        test::StepEngine(fresh);
        ASSERT_TRUE(op->isDone);

        EXPECT_EQ(GameObject::Find("menu") != nullptr, c.menuSurvives);
        EXPECT_EQ(GameObject::Find("menuChild") != nullptr, c.menuSurvives);
        EXPECT_EQ(SceneManager::GetSceneByName("Menu") != nullptr, c.menuSurvives);
        EXPECT_NE(GameObject::Find("level"), nullptr);
        EXPECT_NE(GameObject::Find("keeper"), nullptr);
        EXPECT_NE(GameObject::Find("keeperChild"), nullptr);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), c.activeScene);
        EXPECT_EQ(SceneManager::sceneCount(), c.sceneCount);
        // Counts the entries instead of looking for one, so a root destroyed twice would fail as
        // well.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "menu.OnDestroy"), c.menuSurvives ? 0 : 1);
    }
}

TEST_F(SceneTest, UnloadSceneAsyncDestroysItsObjects) {
    RegisterSceneWithRoot(log, "Menu", "menu");
    RegisterSceneWithRoot(log, "Level", "level");
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> root(GameObject::Find("level")), child(GameObject::Find("levelChild"));
    ASSERT_TRUE(root);
    // Lets Start run before the log is emptied, so that the unload's own two calls are all that
    // the later comparison sees.
    Step();
    Take();

    auto op = SceneManager::UnloadSceneAsync("Level");
    EXPECT_FALSE(op->isDone);
    Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(root);
    EXPECT_FALSE(child);
    EXPECT_EQ(Take(), (CallLog{"level.OnDisable", "level.OnDestroy"}));
    EXPECT_EQ(SceneManager::GetSceneByName("Level"), nullptr);
    EXPECT_NE(GameObject::Find("menu"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

// A failed request still returns an operation, and one that is already done, so code that waits on
// it does not hang. The blocking LoadScene returns null instead.
TEST_F(SceneTest, UnknownScenesAreReportedAndDoneAtOnce) {
    auto load = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(load->isDone);
    EXPECT_TRUE(errors.Saw("Nowhere"));
    EXPECT_EQ(SceneManager::LoadScene("Nowhere"), nullptr);
    errors.lines.clear();
    auto unload = SceneManager::UnloadSceneAsync("Elsewhere");
    EXPECT_TRUE(unload->isDone);
    EXPECT_TRUE(errors.Saw("Elsewhere"));
    // Nothing is asserted after this step; a frame simply has to pass with no scene to build or
    // unload.
    Step();
}

TEST_F(SceneTest, FindObjectOfTypeSeesOnlyActiveObjectsOfLoadedScenes) {
    GameObject* hidden = GameObject::Create("hidden");
    Marker* hiddenMarker = hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    // This object is active itself but sits under an inactive parent, which hides it from the
    // default search just the same.
    GameObject::Create("under inactive parent", parent->transform())->AddComponent<Marker>();
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    // Passing true includes inactive objects. Two markers now qualify, and the one created first
    // is returned.
    EXPECT_EQ(FindObjectOfType<Marker>(true), hiddenMarker);

    GameObject* shown = GameObject::Create("shown");
    Marker* shownMarker = shown->AddComponent<Marker>();
    EXPECT_EQ(FindObjectOfType<Marker>(), shownMarker);
    // The object lives on until the end of the frame, yet the search must skip it from this call
    // onward.
    engine::Destroy(shown);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr) << "an object on its way out is not found";
    Step();

    RegisterSceneWithRoot(log, "Level", "level");
    // The blocking load builds at once, so the search below works without a step.
    SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    Marker* inScene = FindObjectOfType<Marker>();
    ASSERT_NE(inScene, nullptr);
    EXPECT_EQ(inScene->gameObject()->name(), "level");
    SceneManager::UnloadSceneAsync("Level");
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr) << "the scene is unloading";
}

TEST_F(SceneTest, SingletonCachesAndLooksAgainWhenItsInstanceDies) {
    using Managers = Singleton<GameManager>;
    // Empties the cache, so the first Get has to search instead of answering with something found
    // earlier.
    Managers::Reset();
    EXPECT_EQ(Managers::Get("GameManager"), nullptr);
    EXPECT_TRUE(errors.Saw("[Zelmo] GameManager not found!"));
    errors.lines.clear();

    GameManager* first = GameObject::Create("first")->AddComponent<GameManager>();
    EXPECT_EQ(Managers::Get("GameManager"), first);
    GameManager* second = GameObject::Create("second")->AddComponent<GameManager>();
    // With the first object inactive, a new search would return the second. That makes the next
    // Get a real test of the cache, since it must still answer with the first.
    first->gameObject()->SetActive(false);
    ASSERT_EQ(FindObjectOfType<GameManager>(), second);
    EXPECT_EQ(Managers::Get("GameManager"), first) << "answers from its cache";

    engine::Destroy(first->gameObject());
    // The destroyed object is gone after this step, so the cached instance is dead and the next
    // Get searches again and finds the second.
    Step();
    EXPECT_EQ(Managers::Get("GameManager"), second);
    engine::Destroy(second->gameObject());
    Step();
    // The false argument turns off the error report, not the search. The call after it, without
    // the argument, reports again.
    EXPECT_EQ(Managers::Get("GameManager", false), nullptr);
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(Managers::Get("GameManager"), nullptr);
    EXPECT_TRUE(errors.Saw("[Zelmo] GameManager not found!"));
}

// Holds a reference into its own prefab copy; reports in Awake what its builder set.
class CarProbe : public Behaviour {
  public:
    explicit CarProbe(CallLog& log) : log_(&log) {}
    Ref<GameObject> body;
    void Awake() override {
        // Logs "none" if Awake runs before the builder has set the reference, which exposes a
        // wrong order of construction.
        log_->push_back("car.Awake body=" + (body ? body->name() : std::string("none")));
    }

  private:
    CallLog* log_;
};

class PrefabTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        Resources::Register("Prefabs/Car", [this](Transform* parent) {
            GameObject* car = GameObject::Create("Car", parent);
            GameObject* body = GameObject::Create("Body", car->transform());
            // The reference is set after AddComponent returns. Awake must therefore wait until the
            // whole builder has finished, or it would see no body.
            car->AddComponent<CarProbe>(log)->body = body;
            return car;
        });
    }
    // Needs a child named "Body"; the result of the lookup is used without a null check.
    static GameObject* BodyOf(GameObject* car) { return car->transform()->Find("Body")->gameObject(); }
};

TEST_F(PrefabTest, InstantiateBuildsACopyUnderTheParent) {
    const Prefab* prefab = Resources::Load("Prefabs/Car");
    ASSERT_NE(prefab, nullptr);
    GameObject* lane = GameObject::Create("Lane");

    GameObject* car = Instantiate(prefab, lane->transform());
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->transform()->parent(), lane->transform());
    EXPECT_EQ(Take(), CallLog{"car.Awake body=Body"}) << "Awake runs once the whole copy is built";
    EXPECT_EQ(car->GetComponent<CarProbe>()->body.get(), BodyOf(car));

    GameObject* loose = Instantiate(prefab);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->transform()->parent(), nullptr);
    // Without a parent the copy becomes a root object of the active scene.
    EXPECT_EQ(loose->scene(), SceneManager::GetActiveScene());
}

// Passing an instance builds again from its prefab instead of sharing its parts: Awake runs for
// the copy, and its reference leads to its own Body, not the original's.
TEST_F(PrefabTest, InstantiatingAnInstanceBuildsAnIndependentCopy) {
    GameObject* lane = GameObject::Create("Lane");
    GameObject* original = Instantiate(Resources::Load("Prefabs/Car"), lane->transform());
    ASSERT_NE(original, nullptr);
    // Discards the original's Awake line, so the one checked later can come only from the copy.
    Take();

    GameObject* copy = Instantiate(original, lane->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->prefab(), original->prefab());
    EXPECT_EQ(lane->transform()->childCount(), 2);
    EXPECT_EQ(Take(), CallLog{"car.Awake body=Body"});
    EXPECT_EQ(copy->GetComponent<CarProbe>()->body.get(), BodyOf(copy)) << "references point into the copy";
    EXPECT_EQ(original->GetComponent<CarProbe>()->body.get(), BodyOf(original));
}

TEST_F(PrefabTest, UnknownPathsAndPlainObjectsGiveNothing) {
    EXPECT_EQ(Resources::Load("Prefabs/Nope"), nullptr);
    EXPECT_TRUE(errors.Saw("Prefabs/Nope"));
    // The cast picks the prefab overload; a bare nullptr would fit the GameObject one as well.
    EXPECT_EQ(Instantiate(static_cast<const Prefab*>(nullptr)), nullptr);
    GameObject* plain = GameObject::Create("plain");
    // A plain object was not built from a prefab, so there is nothing to copy it from. The error
    // names the object.
    EXPECT_EQ(Instantiate(plain), nullptr);
    EXPECT_TRUE(errors.Saw("plain"));
}

}  // namespace
}  // namespace engine
