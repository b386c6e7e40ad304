// One train holder: a pivot at the centre of a rail's circle that carries up to two trains (A and B) of one
// of four types as its children and turns about its vertical axis, so the pieces run along the rail. Set up
// once by its platform; shortens its trains to their fill amounts, reverses two-way trains from time to time
// on harder levels, and blows its trains up piece by piece when the player leaves the platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/KeptResult.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

class Train : public engine::Behaviour {
  public:
    float speed = 0;
    bool enabledTrain = false;
    int trainTypeID = -1;
    int myChunkID = 0;
    engine::Ref<engine::GameObject> trainA;
    engine::Ref<engine::GameObject> trainB;
    int trainLengthA = 0;
    int trainLengthB = 0;
    std::vector<engine::Ref<engine::GameObject>> childsA;
    std::vector<engine::Ref<engine::GameObject>> childsB;
    std::vector<engine::MeshRenderer*> meshRendsA;
    std::vector<engine::MeshRenderer*> meshRendsB;
    engine::Vector3 trainVelocity{};
    engine::Vector3 startPos{};
    static constexpr std::array<bool, 4> twoWays{false, true, false, true};
    bool waitingForA = false;
    bool waitingForB = false;
    // Gives a kept piece its look (index `index` of train `train`, 0 for A and 1 for B, of type `type`), for
    // an asset whose pieces are bare until a holder keeps them: a holder keeps one type of four and a share
    // of its pieces, so a level would otherwise dress twenty pieces for every one it keeps. Null when the
    // pieces come dressed.
    std::function<void(engine::GameObject* piece, int type, int train, int index)> dressPiece;

    void InitTrain(int chunkID, float _speed, float fillAmountTrainA, float fillAmountTrainB,
                   int _trainTypeID);
    void EnableTrainObject();
    void DisableTrainObject();
    int GetTrainsLength() const { return trainLengthA + trainLengthB; }
    void Explode();
    engine::Vector3 GetPositionOfLastPieceA() const;
    engine::Vector3 GetPositionOfLastPieceB() const;
    engine::GameObject* GetCoinPosHelperA();
    engine::GameObject* GetCoinPosHelperB();

    void HandleGameRun();
    void HandleTransitToAnotherPlatform();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The fill amounts the holder was set up with, and how many pieces each train kept.
    float fillAmountA() const { return fillAmountA_; }
    float fillAmountB() const { return fillAmountB_; }
    int KeptPiecesA() const { return CountKept(childsA); }
    int KeptPiecesB() const { return CountKept(childsB); }
    bool subscribed() const { return subscribed_; }

  private:
    // Records the pieces of one train and removes those beyond its fill amount.
    void ShortenTrain(engine::GameObject* train, int trainIndex, float fill,
                      std::vector<engine::Ref<engine::GameObject>>& childs,
                      std::vector<engine::MeshRenderer*>& rends);
    void EnableDirectionChangeIfCan();
    engine::Routine DirectionChangeCor();
    engine::Routine ExplodeTrainCor(bool trainAPieces);
    engine::Routine CleanUpCor();
    engine::GameObject* MakeCoinPosHelper(const engine::Ref<engine::GameObject>& train, engine::Vector3 tail);
    static engine::Vector3 PositionOfLastPiece(const std::vector<engine::Ref<engine::GameObject>>& childs,
                                               const std::vector<engine::MeshRenderer*>& rends);
    static int CountKept(const std::vector<engine::Ref<engine::GameObject>>& childs);

    float fillAmountA_ = 0;
    float fillAmountB_ = 0;
    bool subscribed_ = false;
    // The centre, the local position it gave and the parent's world version at the holder's last return to
    // its centre.
    struct Centring {
        engine::Vector3 centre;
        engine::Vector3 local;
        std::uint64_t parentVersion = 0;
    };
    Centring centring_{};
    bool centred_ = false;
    // One frame's turn, worked out again only when the frame's length or the angular speed changes.
    engine::KeptResult<engine::Vector3, engine::Quaternion> turn_;
    // Its turns about X and Z, none for a train: they stay while the angular speed changes as a train
    // reverses.
    engine::KeptResult<float, engine::Quaternion> pitch_;
    engine::KeptResult<float, engine::Quaternion> roll_;
};
