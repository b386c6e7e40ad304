// The collision world's broadphase: boxes in the whole numbers of Bullet's 32-bit sweep and prune (the
// world's bounds divided into 2^31 - 1 steps along each axis, a minimum rounded down to an even number and a
// maximum up to an odd one), paired while they overlap in those numbers on all three axes and the pair
// filter allows, exactly as the sweep and prune pairs them.
//
// A level holds a hundred-odd enabled volumes, most of them turning train pieces in loose boxes on a layer
// that ignores itself: there the sweep's sorted lists made each new box cost a few hundred swaps of end
// points (and each insertion a sort through all of them), while comparing a new box with every box whose
// filter group its mask takes in costs a few instructions a box, four boxes at a time. Boxes are kept by
// filter group, in blocks from a pool made at the start, so that boxes coming and going allocate nothing.
// Proxies come from a fixed pool and take ids as the sweep's handles do (the lowest first at the start, then
// the last one freed), so that every pair has the same first and second proxy.
#include "platform/physics/ListBroadphase.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

class ListBroadphase final : public btBroadphaseInterface {
  public:
    ListBroadphase(btScalar extent, unsigned maxProxies)
        : worldMin_(-extent, -extent, -extent),
          worldMax_(extent, extent, extent),
          quantize_(btVector3(btScalar(kSentinel), btScalar(kSentinel), btScalar(kSentinel)) /
                    (worldMax_ - worldMin_)),
          blocksASet_(maxProxies / kBlock + 1),
          proxies_(maxProxies + 1),
          places_(maxProxies + 1),
          blocks_(maxProxies / kBlock + kMaxGroups) {
        freeIds_.reserve(maxProxies);
        for (unsigned id = maxProxies; id >= 1; --id)
            freeIds_.push_back(static_cast<int>(id));
        freeBlocks_.reserve(blocks_.size());
        for (std::size_t b = blocks_.size(); b > 0; --b)
            freeBlocks_.push_back(b - 1);
        sets_.reserve(kMaxGroups);
        held_.reserve(kMaxGroups);
        // The groups of a world's layers, one bit each, are there from the start.
        for (int bit = 0; bit < 32; ++bit)
            SetOf(static_cast<int>(1u << bit));
        changes_.resize(kBlock);
    }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override {
        if (freeIds_.empty())
            return nullptr;
        const int id = freeIds_.back();
        freeIds_.pop_back();
        btBroadphaseProxy& proxy = proxies_[static_cast<std::size_t>(id)];
        proxy = btBroadphaseProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
        proxy.m_uniqueId = id;
        const Box box = Quantized(aabbMin, aabbMax);
        Update(proxy, kNowhere, box, dispatcher);
        const std::size_t set = SetOf(collisionFilterGroup);
        BoxSet& boxes = sets_[set];
        if (boxes.count == 0)
            held_.push_back(set);
        if (boxes.count % kBlock == 0)
            boxes.blocks.push_back(TakeBlock());
        places_[static_cast<std::size_t>(id)] = {set, boxes.count++};
        Store(boxes, boxes.count - 1, box, &proxy);
        return &proxy;
    }

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        pairs_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
        const Place place = places_[static_cast<std::size_t>(proxy->m_uniqueId)];
        BoxSet& boxes = sets_[place.set];
        const std::size_t last = --boxes.count;
        if (place.index != last) {
            Block& from = blocks_[boxes.blocks[last / kBlock]];
            Box box;
            for (int k = 0; k < 6; ++k)
                box[k] = from.ends[k][last % kBlock];
            btBroadphaseProxy* moved = from.owners[last % kBlock];
            Store(boxes, place.index, box, moved);
            places_[static_cast<std::size_t>(moved->m_uniqueId)].index = place.index;
        }
        if (last % kBlock == 0) {
            freeBlocks_.push_back(boxes.blocks.back());
            boxes.blocks.pop_back();
        }
        if (last == 0)
            std::erase(held_, place.set);
        freeIds_.push_back(proxy->m_uniqueId);
    }

    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override {
        proxy->m_aabbMin = aabbMin;
        proxy->m_aabbMax = aabbMax;
        const Place place = places_[static_cast<std::size_t>(proxy->m_uniqueId)];
        BoxSet& boxes = sets_[place.set];
        Block& block = blocks_[boxes.blocks[place.index / kBlock]];
        const std::size_t slot = place.index % kBlock;
        Box before;
        for (int k = 0; k < 6; ++k)
            before[k] = block.ends[k][slot];
        const Box now = Quantized(aabbMin, aabbMax);
        if (now == before)
            return;
        // Nowhere until its pairs are settled, so that it never meets itself.
        for (int k = 0; k < 6; ++k)
            block.ends[k][slot] = kNowhere[k];
        Update(*proxy, before, now, dispatcher);
        for (int k = 0; k < 6; ++k)
            block.ends[k][slot] = now[k];
    }

    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override {
        aabbMin = proxy->m_aabbMin;
        aabbMax = proxy->m_aabbMax;
    }

    // Every proxy, as the sweep without its ray accelerator offers them; the ray test itself decides.
    void rayTest(const btVector3& /*rayFrom*/, const btVector3& /*rayTo*/,
                 btBroadphaseRayCallback& rayCallback, const btVector3& /*aabbMin*/,
                 const btVector3& /*aabbMax*/) override {
        ForEachProxy([&](btBroadphaseProxy* proxy) { rayCallback.process(proxy); });
    }

    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override {
        ForEachProxy([&](btBroadphaseProxy* proxy) {
            if (TestAabbAgainstAabb2(aabbMin, aabbMax, proxy->m_aabbMin, proxy->m_aabbMax))
                callback.process(proxy);
        });
    }

    // Pairs come and go as boxes change; nothing is left for the step.
    void calculateOverlappingPairs(btDispatcher* /*dispatcher*/) override {}

    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }

    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override {
        aabbMin = worldMin_;
        aabbMax = worldMax_;
    }

    void printStats() override {}

  private:
    static constexpr unsigned kSentinel = 0x7fffffffu;
    static constexpr unsigned kMask = 0xfffffffeu;
    static constexpr std::size_t kBlock = 32;
    // Filter groups a world uses (one a collision layer); a group of more than one bit costs an allocation
    // the first time, and beyond this many a new group costs another.
    static constexpr std::size_t kMaxGroups = 64;

    // Minimum x, y, z, then maximum x, y, z; below 2^31, so they compare as signed numbers.
    using Box = std::array<std::int32_t, 6>;
    // Overlaps no box: its minimum is at least every maximum, its maximum at most every minimum.
    static constexpr Box kNowhere{INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0};

    struct Block {
        std::int32_t ends[6][kBlock];  // one row a Box value
        btBroadphaseProxy* owners[kBlock];
    };
    // The boxes of one filter group, the first `count` slots of its blocks.
    struct BoxSet {
        int group = 0;
        std::size_t count = 0;
        std::vector<std::size_t> blocks;
    };
    struct Place {
        std::size_t set = 0, index = 0;
    };

    std::size_t SetOf(int group) {
        for (std::size_t s = 0; s < sets_.size(); ++s)
            if (sets_[s].group == group)
                return s;
        BoxSet& boxes = sets_.emplace_back();
        boxes.group = group;
        boxes.blocks.reserve(blocksASet_);
        return sets_.size() - 1;
    }
    std::size_t TakeBlock() {
        if (freeBlocks_.empty()) {
            blocks_.emplace_back();
            return blocks_.size() - 1;
        }
        const std::size_t block = freeBlocks_.back();
        freeBlocks_.pop_back();
        return block;
    }
    void Store(BoxSet& boxes, std::size_t index, const Box& box, btBroadphaseProxy* owner) {
        Block& block = blocks_[boxes.blocks[index / kBlock]];
        for (int k = 0; k < 6; ++k)
            block.ends[k][index % kBlock] = box[k];
        block.owners[index % kBlock] = owner;
    }
    template <class Visit>
    void ForEachProxy(Visit&& visit) const {
        for (const BoxSet& boxes : sets_)
            for (std::size_t i = 0; i < boxes.count; ++i)
                visit(blocks_[boxes.blocks[i / kBlock]].owners[i % kBlock]);
    }

    // Pairs the proxy, whose box goes from `before` to `now`, with the boxes that overlap `now` and not
    // `before`, and unpairs it from those that overlap `before` and not `now`, in the groups its mask takes
    // in (the pair filter rejects the rest, boxes by box).
    void Update(btBroadphaseProxy& proxy, const Box& before, const Box& now, btDispatcher* dispatcher) {
        for (const std::size_t set : held_) {
            const BoxSet& boxes = sets_[set];
            if ((boxes.group & proxy.m_collisionFilterMask) == 0)
                continue;
            for (std::size_t first = 0; first < boxes.count; first += kBlock) {
                const Block& block = blocks_[boxes.blocks[first / kBlock]];
                const std::size_t count = std::min(kBlock, boxes.count - first);
                MarkChanges(block, count, before, now);
                for (std::size_t i = 0; i < count; ++i) {
                    if (!changes_[i])
                        continue;
                    if (Overlap(now, block, i))
                        pairs_.addOverlappingPair(&proxy, block.owners[i]);
                    else
                        pairs_.removeOverlappingPair(&proxy, block.owners[i], dispatcher);
                }
            }
        }
    }

    // The sweep's rounding of a point to whole numbers, operation for operation.
    void Quantize(const btVector3& point, unsigned isMax, std::int32_t* out) const {
        const btVector3 v = (point - worldMin_) * quantize_;
        for (int k = 0; k < 3; ++k) {
            const unsigned q = v[k] <= 0 ? isMax
                                         : (v[k] >= static_cast<btScalar>(kSentinel)
                                                ? ((kSentinel & kMask) | isMax)
                                                : ((static_cast<unsigned>(v[k]) & kMask) | isMax));
            out[k] = static_cast<std::int32_t>(q);
        }
    }
    Box Quantized(const btVector3& aabbMin, const btVector3& aabbMax) const {
        Box box;
        Quantize(aabbMin, 0, box.data());
        Quantize(aabbMax, 1, box.data() + 3);
        return box;
    }
    // A minimum is even and a maximum odd, so no two ends are equal.
    static bool Overlap(const Box& box, const Block& block, std::size_t i) {
        const auto& e = block.ends;
        return box[0] < e[3][i] && e[0][i] < box[3] && box[1] < e[4][i] && e[1][i] < box[4] &&
               box[2] < e[5][i] && e[2][i] < box[5];
    }
    // changes_[i]: whether box i of the block overlaps exactly one of the two boxes, worked out without a
    // branch, so that the compiler compares four boxes at a time: x < y where x - y is negative, and the
    // values lie in 0 .. 2^31 - 1, so that no difference overflows.
    void MarkChanges(const Block& block, std::size_t count, const Box& a, const Box& b) {
        const auto& e = block.ends;
        std::int32_t* changes = changes_.data();
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t inA = (a[0] - e[3][i]) & (e[0][i] - a[3]) & (a[1] - e[4][i]) &
                                     (e[1][i] - a[4]) & (a[2] - e[5][i]) & (e[2][i] - a[5]);
            const std::int32_t inB = (b[0] - e[3][i]) & (e[0][i] - b[3]) & (b[1] - e[4][i]) &
                                     (e[1][i] - b[4]) & (b[2] - e[5][i]) & (e[2][i] - b[5]);
            changes[i] = (inA ^ inB) >> 31;
        }
    }

    btVector3 worldMin_, worldMax_, quantize_;
    std::size_t blocksASet_;  // the most blocks one group can need
    btHashedOverlappingPairCache pairs_;
    std::vector<btBroadphaseProxy> proxies_;  // by id; never resized, Bullet keeps pointers
    std::vector<Place> places_;               // where a live proxy's box is kept, by id
    std::vector<int> freeIds_;                // the next id at the back
    std::vector<Block> blocks_;
    std::vector<std::size_t> freeBlocks_;
    std::vector<BoxSet> sets_;
    std::vector<std::size_t> held_;      // the sets that hold a box
    std::vector<std::int32_t> changes_;  // of one block
};

}  // namespace

std::unique_ptr<btBroadphaseInterface> MakeListBroadphase(float extent, unsigned maxProxies) {
    return std::make_unique<ListBroadphase>(extent, maxProxies);
}

}  // namespace engine
