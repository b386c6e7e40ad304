/*
 * Turns a holder about its vertical axis and manages the pieces hanging from it. InitTrain comes
 * first: it picks the type, shortens both trains and fills childsA/B and meshRendsA/B, parallel
 * lists in which removed pieces leave empty entries. Update then applies trainVelocity every
 * frame, while DirectionChangeCor eases that same velocity back and forth. Explode runs one
 * routine per train to switch its pieces off from the tail, and CleanUpCor switches the holder off
 * once both waiting flags are clear.
 */
#include "level/Train.h"

#include <cmath>
#include <cstring>

#include "cars/ExplosionManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using Brivo::GameManager;
using Brivo::LevelManager;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

namespace {

// Centre of the world box around a renderer's mesh. The procedural primitives are centred on their origin, so
// only arcs and custom meshes need their vertex bounds.
Vector3 BoundsCentre(const MeshRenderer* rend) {
    // A piece's origin is no use as its position: pieces are placed along the rail by rotation
    // alone, their bodies lying a radius away from the origin. The centre of the mesh, taken to
    // world space, is where the piece is seen.
    const engine::Transform* t = rend->transform();
    Vector3 local{};
    if (rend->mesh && (rend->mesh->kind() == engine::Mesh::Kind::ArcStrip ||
                       rend->mesh->kind() == engine::Mesh::Kind::Custom))
        local = (rend->mesh->boundsMin() + rend->mesh->boundsMax()) * 0.5f;
    return t->TransformPoint(local);
}

// Switching off takes effect at once, ahead of the destruction. Callers walk children by index
// while calling this, so they rely on a destroyed child keeping its place in the parent's list
// until they are done.
void DestroyNow(GameObject* go) {
    go->SetActive(false);
    engine::Destroy(go);
}

}  // namespace

// Child i of the holder is train type i, and the first two children of a type are trains A and B.
// The holder must already stand at the rail's centre, because its position is stored as startPos
// and restored from there. If dressPiece is needed, it has to be set before this call, as pieces
// are dressed while being kept.
void Train::InitTrain(int chunkID, float _speed, float fillAmountTrainA, float fillAmountTrainB,
                      int _trainTypeID) {
    trainTypeID = _trainTypeID;
    speed = _speed;
    startPos = transform()->position();
    fillAmountA_ = fillAmountTrainA;
    fillAmountB_ = fillAmountTrainB;

    engine::Transform* self = transform();
    GameObject* activeType = nullptr;
    for (int i = 0; i < self->childCount(); ++i) {
        GameObject* typeObject = self->GetChild(i)->gameObject();
        if (i == _trainTypeID) {
            typeObject->SetActive(true);
            activeType = typeObject;
        } else {
            DestroyNow(typeObject);
        }
    }
    // A negative type, or one with no matching child, leaves nothing to run, so the whole holder
    // goes.
    if (_trainTypeID < 0 || !activeType) {
        DestroyNow(gameObject());
        return;
    }
    engine::Transform* typeTrans = activeType->transform();
    trainA.Reset(typeTrans->childCount() > 0 ? typeTrans->GetChild(0)->gameObject() : nullptr);
    trainB.Reset(typeTrans->childCount() > 1 ? typeTrans->GetChild(1)->gameObject() : nullptr);

    if (fillAmountTrainA > 0 && trainA) {
        // Counted before shortening, so this is the full length of the train; KeptPiecesA gives
        // the number that stays.
        trainLengthA = trainA->transform()->childCount();
    } else if (trainA) {
        DestroyNow(trainA.get());
        trainA.Reset();
    }
    if (fillAmountTrainB > 0 && trainB) {
        trainLengthB = trainB->transform()->childCount();
    } else if (trainB) {
        DestroyNow(trainB.get());
        trainB.Reset();
    }

    myChunkID = chunkID;
    enabledTrain = true;
    // Mirrored along x for a negative speed, so that the front piece leads in that direction too.
    // A speed of zero is mirrored as well.
    self->SetLocalScale(speed > 0 ? Vector3{1, 1, 1} : Vector3{-1, 1, 1});

    if (trainA)
        ShortenTrain(trainA.get(), 0, fillAmountTrainA, childsA, meshRendsA);
    if (trainB)
        ShortenTrain(trainB.get(), 1, fillAmountTrainB, childsB, meshRendsB);

    trainVelocity = {0, speed, 0};
    // Holders of chunks 2 and up wait switched off until EnableTrainObject is called;
    // HandleGameRun does that only for chunks 0 and 1.
    if (chunkID > 1)
        gameObject()->SetActive(false);
    else
        EnableDirectionChangeIfCan();
}

void Train::ShortenTrain(GameObject* train, int trainIndex, float fill, std::vector<Ref<GameObject>>& childs,
                         std::vector<MeshRenderer*>& rends) {
    engine::Transform* trans = train->transform();
    const int n = trans->childCount();
    // An ordinary train keeps indices 0 to k, one piece more than k: with n = 10 and fill = 0.5, k
    // is 5 and six pieces stay. With fill = 1, k is 10 and all ten stay.
    const int k = engine::Mathf::RoundToInt(static_cast<float>(n) * fill);
    // Two-way trains keep their rear locomotive behind the last kept wagon; with k = 0 there is no wagon to
    // follow, so the front piece runs alone like an ordinary train.
    const bool twoWay = twoWays[static_cast<std::size_t>(trainTypeID)] && k > 0 && k < n - 1;
    // Sized for the full train so that an index means the same entry in both lists. Entries of
    // removed pieces stay empty, and readers of childs have to skip them.
    childs.assign(static_cast<std::size_t>(n), Ref<GameObject>());
    rends.assign(static_cast<std::size_t>(n), nullptr);
    // Children are read up front: destroying a piece does not change the indices of the others.
    std::vector<GameObject*> pieces(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        pieces[static_cast<std::size_t>(i)] = trans->GetChild(i)->gameObject();
    // Records a kept piece as entry `slot`, in its look.
    const auto keep = [&](std::size_t slot, GameObject* piece, int index) {
        // The original index is passed, not the slot, so a rear locomotive moved forward still
        // gets the look of the last piece. Dressing precedes the renderer lookup, which therefore
        // sees the finished piece.
        if (dressPiece)
            dressPiece(piece, trainTypeID, trainIndex, index);
        childs[slot].Reset(piece);
        rends[slot] = piece->GetComponent<MeshRenderer>();
    };

    for (int i = 0; i < n; ++i) {
        GameObject* piece = pieces[static_cast<std::size_t>(i)];
        const auto slot = static_cast<std::size_t>(i);
        if (!twoWay) {
            if (i <= k) {
                piece->SetActive(true);
                keep(slot, piece, i);
            } else {
                DestroyNow(piece);
            }
            continue;
        }
        if (i < k) {
            piece->SetActive(true);
            keep(slot, piece, i);
        } else if (i == k) {
            // The rear piece takes slot k, turned to sit behind piece k - 1 at the distance it had
            // from its old neighbour. With n = 10, k = 5 and pieces 5 degrees apart, piece 4
            // stands at 20, the spacing is 40 - 45 = -5, and piece 9 moves from 45 to 25 degrees.
            // Pieces 5 to 8 are removed. The bound k < n - 1 matters here: otherwise the piece
            // destroyed below could be the rear one itself.
            GameObject* rear = pieces[static_cast<std::size_t>(n - 1)];
            const engine::Quaternion before = pieces[slot - 1]->transform()->rotation();
            const engine::Quaternion spacing =
                pieces[static_cast<std::size_t>(n - 2)]->transform()->rotation() *
                engine::Quaternion::Inverse(rear->transform()->rotation());
            rear->transform()->SetRotation(before * engine::Quaternion::Inverse(spacing));
            keep(slot, rear, n - 1);
            DestroyNow(piece);
        } else if (i < n - 1) {
            DestroyNow(piece);
        } else {
            // The rear locomotive, already recorded in slot k, only needs switching on.
            piece->SetActive(true);
        }
    }
}

void Train::EnableTrainObject() {
    gameObject()->SetActive(true);
    SetEnabled(true);
    EnableDirectionChangeIfCan();
}

void Train::DisableTrainObject() {
    gameObject()->SetActive(false);
}

void Train::EnableDirectionChangeIfCan() {
    // The type is -1 until InitTrain has run, so it is checked before it indexes the table.
    if (trainTypeID < 0 || trainTypeID >= static_cast<int>(twoWays.size()))
        return;
    if (!twoWays[static_cast<std::size_t>(trainTypeID)] || LevelManager::currentLevelID() <= 18)
        return;
    RestartRoutine("DirectionChangeCor", DirectionChangeCor());
}

engine::Routine Train::DirectionChangeCor() {
    // Both targets are fixed before the easing starts, because trainVelocity itself is what the
    // loops change.
    const Vector3 forwardVelocity = trainVelocity;
    const Vector3 reversedVelocity = -trainVelocity;
    co_await engine::WaitForSeconds(engine::Random::Range(3.0f, 9.0f));
    while (true) {
        // Easing closes a share of the gap per frame and never quite arrives, hence the 0.01
        // threshold. From 60 to -60 the gap is 120: the train stands still after about 0.7 s and
        // the loop ends after roughly 9.4 s, before the next random wait begins.
        while (Vector3::Distance(trainVelocity, reversedVelocity) > 0.01f) {
            trainVelocity = Vector3::Lerp(trainVelocity, reversedVelocity, engine::Time::deltaTime() * 1.0f);
            co_await engine::NextFrame();
        }
        co_await engine::WaitForSeconds(engine::Random::Range(3.0f, 9.0f));
        while (Vector3::Distance(trainVelocity, forwardVelocity) > 0.01f) {
            trainVelocity = Vector3::Lerp(trainVelocity, forwardVelocity, engine::Time::deltaTime() * 1.0f);
            co_await engine::NextFrame();
        }
        if (!gameObject()->activeInHierarchy())
            co_return;
        co_await engine::WaitForSeconds(engine::Random::Range(3.0f, 9.0f));
    }
}

void Train::Start() {
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &Train::HandleGameRun);
    if (GameManager* game = GameManager::Instance())
        game->OnStartTransitToAnotherPlatform.Add(this, &Train::HandleTransitToAnotherPlatform);
    // Records that Start has run; a holder destroyed before that has nothing to unsubscribe.
    subscribed_ = true;
}

void Train::OnDestroy() {
    if (!subscribed_)
        return;
    // Managers that are already gone are not looked for (nor reported) again.
    if (auto* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &Train::HandleGameRun);
    if (auto* game = engine::Singleton<GameManager>::Get("GameManager", false))
        game->OnStartTransitToAnotherPlatform.Remove(this, &Train::HandleTransitToAnotherPlatform);
}

void Train::Update() {
    engine::Transform* self = transform();
    // Back on its centre: the local position that takes is the one it took the last time, while the centre,
    // the parent's placement (a placement worked out anew has a new world version) and the holder's local
    // position hold. The turn below marks the holder changed either way.
    const engine::Transform* parent = self->parent();
    const Centring now{startPos, self->localPosition(), parent ? parent->worldVersion() : 0};
    // A comparison of raw bytes, so Centring has to stay free of padding: padding bytes have no
    // defined value and could make equal states look different.
    if (!centred_ || std::memcmp(&now, &centring_, sizeof now) != 0) {
        self->SetPosition(startPos);
        // Read back after the move, since the next frame compares against the local position that
        // resulted. Storing `now` would keep the one from before it.
        centring_ = {startPos, self->localPosition(), parent ? parent->worldVersion() : 0};
        centred_ = true;
    }
    // Degrees for this frame: a speed of 60 at 60 frames a second gives a step of 1 about y.
    const Vector3 step = trainVelocity * engine::Time::deltaTime();
    // As Rotate(step) turns it about its own axes, by Quaternion::Euler(step): the product of the turns
    // about Y, X and Z, in that order.
    self->SetLocalRotation(self->localRotation() * turn_.Get(step, [&] {
        const Quaternion pitch =
            pitch_.Get(step.x, [&] { return Quaternion::AngleAxis(step.x, Vector3::right()); });
        const Quaternion roll =
            roll_.Get(step.z, [&] { return Quaternion::AngleAxis(step.z, Vector3::forward()); });
        return Quaternion::AngleAxis(step.y, Vector3::up()) * pitch * roll;
    }));
}

void Train::HandleGameRun() {
    if (myChunkID == 0 || myChunkID == 1)
        EnableTrainObject();
}

void Train::HandleTransitToAnotherPlatform() {
    // Compared with the chunk that is current when the event is raised, so trains on other
    // platforms are left alone.
    if (myChunkID == LevelManager::currentLevelChunkID)
        Explode();
}

void Train::Explode() {
    enabledTrain = false;
    if (!gameObject()->activeInHierarchy())
        return;
    if (trainA && trainLengthA > 0) {
        // The flag is raised before the routines start; otherwise CleanUpCor could find both flags
        // clear and switch the holder off before a piece has blown up.
        waitingForA = true;
        StartRoutine("ExplodeTrainCor", ExplodeTrainCor(true));
    }
    if (trainB && trainLengthB > 0) {
        waitingForB = true;
        StartRoutine("ExplodeTrainCor", ExplodeTrainCor(false));
    }
    StartRoutine("CleanUpCor", CleanUpCor());
}

engine::Routine Train::ExplodeTrainCor(bool trainAPieces) {
    std::vector<Ref<GameObject>>& childs = trainAPieces ? childsA : childsB;
    std::vector<MeshRenderer*>& rends = trainAPieces ? meshRendsA : meshRendsB;
    // Goes from the tail to the front, 0.1 s of real time per piece, so a pause does not hold it
    // up. Trains A and B run side by side, and six pieces take about 0.6 s before the flag clears.
    for (int i = static_cast<int>(childs.size()) - 1; i >= 0; --i) {
        GameObject* piece = childs[static_cast<std::size_t>(i)].get();
        if (!piece || !piece->activeSelf())
            continue;
        MeshRenderer* rend = rends[static_cast<std::size_t>(i)];
        if (ExplosionManager* explosions = ExplosionManager::Instance())
            explosions->ShowExplosion(rend ? BoundsCentre(rend) : piece->transform()->position(), 0.0f);
        piece->SetActive(false);
        co_await engine::WaitForSecondsRealtime(0.1f);
    }
    (trainAPieces ? waitingForA : waitingForB) = false;
}

engine::Routine Train::CleanUpCor() {
    while (true) {
        if (!waitingForA && !waitingForB) {
            gameObject()->SetActive(false);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// Walks back from the end past empty entries and switched-off pieces, so during an explosion the
// result moves toward the front. Zero stands for no piece left.
Vector3 Train::PositionOfLastPiece(const std::vector<Ref<GameObject>>& childs,
                                   const std::vector<MeshRenderer*>& rends) {
    for (int i = static_cast<int>(childs.size()) - 1; i >= 0; --i) {
        const GameObject* piece = childs[static_cast<std::size_t>(i)].get();
        if (!piece || !piece->activeSelf())
            continue;
        const MeshRenderer* rend = rends[static_cast<std::size_t>(i)];
        return rend ? BoundsCentre(rend) : piece->transform()->position();
    }
    return Vector3::zero();
}

Vector3 Train::GetPositionOfLastPieceA() const {
    return PositionOfLastPiece(childsA, meshRendsA);
}
Vector3 Train::GetPositionOfLastPieceB() const {
    return PositionOfLastPiece(childsB, meshRendsB);
}

GameObject* Train::MakeCoinPosHelper(const Ref<GameObject>& train, Vector3 tail) {
    if (!train)
        return nullptr;
    GameObject* helper = GameObject::Create("coinPosHelper", transform());
    helper->transform()->SetPosition(tail);
    // Places the helper 15 degrees beyond the tail, against the direction of the set speed. As a
    // child of the holder it then travels with the train. Each call creates a new one.
    helper->transform()->RotateAround(transform()->position(), transform()->up(), speed > 0 ? -15.0f : 15.0f);
    if (helper->transform()->position() == Vector3::zero())
        return nullptr;
    return helper;
}

GameObject* Train::GetCoinPosHelperA() {
    return MakeCoinPosHelper(trainA, GetPositionOfLastPieceA());
}
GameObject* Train::GetCoinPosHelperB() {
    return MakeCoinPosHelper(trainB, GetPositionOfLastPieceB());
}

int Train::CountKept(const std::vector<Ref<GameObject>>& childs) {
    int kept = 0;
    // Exploded pieces are switched off rather than destroyed, so they still count as kept.
    for (const Ref<GameObject>& piece : childs)
        kept += piece ? 1 : 0;
    return kept;
}
