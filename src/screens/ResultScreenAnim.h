// The result screen's count: cars, near misses and coins are added into the points 25 at a time, a ticking
// sound a step with its pitch rising, while the coin and score widgets pulse. Then the best score, the
// double-coins offer and the next button, and a chance interstitial. The pulse loops while points are being
// added and settles with one final swell once the last points are in.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace Brivo {

class GuiRectAnim;
class ResultPageParticleController;

class ResultScreenAnim : public engine::Behaviour {
  public:
    static constexpr const char* kBestScoreKey = "BestScore";
    static constexpr int kInterval = 25;
    static constexpr float kTickWait = 0.05f;
    static constexpr float kStartPitch = 0.9f;
    static constexpr float kPitchStep = 0.0075f;
    static constexpr float kTickVolume = 0.5f;

    std::vector<engine::Ref<engine::GameObject>> coinsTrans;
    std::vector<engine::Ref<engine::GameObject>> scoreTrans;
    std::vector<engine::Vector3> coinsTransScale0;
    std::vector<engine::Vector3> scoreTransScale0;
    engine::Ref<engine::Text> coinsTxt;
    engine::Ref<engine::Text> scoreTxt;
    // Scale factor of one pulse over 0 to 1/3 s, and of the final swell over 0 to 1; none keeps the scale.
    std::function<float(float)> scaleUpLoopAnim;
    std::function<float(float)> scaleUpAnim;
    engine::Ref<ResultPageParticleController> resultScreenParticles;
    engine::Ref<GuiRectAnim> bestScoreAnim;
    engine::Ref<GuiRectAnim> hideResultScreenButton;
    // Set by the next button: the rest of the count runs without waits.
    bool skipAnimation = false;
    bool showDoubleCoins = false;
    bool addingPoints = true;

    void Start() override;

    void ShowAnim();
    // Whether the count of the current result has run to its end, and whether it beat the best score.
    bool countFinished() const { return countFinished_; }
    bool bestScoreBeaten() const { return bestScoreBeaten_; }
    // What the end of the count shows on the result board: the best-score badge when beaten, the offer when
    // it is due, and the next button.
    void ShowEndOfCount();
    // Slides the next button in, raised above the banner strip as it starts.
    void ShowNextButton();

  private:
    engine::Routine ShowAnimCor();
    engine::Routine AddPoints(int& remaining, float& pitch);
    engine::Routine AnimCoinsTransScale();
    void RecordScales();
    void RestoreScales();
    void ApplyScale(float value);

    int interval = kInterval;
    float scaleFactor = 0;
    float scaleSpeed = 1.0f;
    float loopAnimLengthInSec = 0.33333334f;
    bool pulsing_ = false;
    bool countFinished_ = false;
    bool bestScoreBeaten_ = false;
};

}  // namespace Brivo
