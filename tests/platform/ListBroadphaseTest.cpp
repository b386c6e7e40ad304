#include "platform/physics/ListBroadphase.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

Pairs PairsOf(btBroadphaseInterface& broadphase) {
    Pairs pairs;
    const btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
        pairs.emplace_back(array[i].m_pProxy0->m_uniqueId, array[i].m_pProxy1->m_uniqueId);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The list broadphase must give the proxies the ids, and keep the pairs (first and second proxy alike), that
// Bullet's 32-bit sweep and prune does for the same calls: crowded boxes that come and go, grow and shrink,
// meet exactly or within one of the sweep's steps, jump far or out of the world's bounds, on layers that
// pair with all, none, themselves or one other.
TEST(ListBroadphase, PairsAsBulletsSweepAndPrune) {
    constexpr float kExtent = 10000;
    constexpr unsigned kProxies = 96;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    const std::unique_ptr<btBroadphaseInterface> list = MakeListBroadphase(kExtent, kProxies);
    bt32BitAxisSweep3 sweep(btVector3(-kExtent, -kExtent, -kExtent), btVector3(kExtent, kExtent, kExtent),
                            kProxies, nullptr, true);
    // Layer l's group is bit l; the masks say which groups each layer pairs with.
    constexpr int kMasks[] = {0b1111, 0b1101, 0b1000, 0b0101};

    std::uint32_t seed = 99;
    const auto random = [&seed] {  // 0..1, the same on every platform
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const auto near = [&] { return btVector3(14 * random() - 7, 4 * random() - 2, 14 * random() - 7); };
    const auto size = [&] {
        return btVector3(0.05f + 3 * random(), 0.05f + 2 * random(), 0.05f + 3 * random());
    };

    struct Live {
        btBroadphaseProxy* list;
        btBroadphaseProxy* sweep;
        btVector3 min, max;
    };
    std::vector<Live> live;
    const auto place = [&](Live& proxy, const btVector3& min, const btVector3& max) {
        proxy.min = min;
        proxy.max = max;
        list->setAabb(proxy.list, min, max, &dispatcher);
        sweep.setAabb(proxy.sweep, min, max, &dispatcher);
    };
    std::size_t mostPairs = 0;
    for (int step = 0; step < 4000; ++step) {
        const float choice = random();
        if (live.empty() || (choice < 0.2f && live.size() < kProxies)) {
            const btVector3 min = near(), max = min + size();
            const int layer = static_cast<int>(random() * 4) % 4;
            btBroadphaseProxy* a = list->createProxy(min, max, BOX_SHAPE_PROXYTYPE, nullptr, 1 << layer,
                                                     kMasks[layer], &dispatcher);
            btBroadphaseProxy* b = sweep.createProxy(min, max, BOX_SHAPE_PROXYTYPE, nullptr, 1 << layer,
                                                     kMasks[layer], &dispatcher);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->m_uniqueId, b->m_uniqueId) << "step " << step;
            live.push_back({a, b, min, max});
        } else if (choice < 0.26f) {
            const auto at =
                static_cast<std::size_t>(random() * static_cast<float>(live.size())) % live.size();
            list->destroyProxy(live[at].list, &dispatcher);
            sweep.destroyProxy(live[at].sweep, &dispatcher);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            Live& proxy =
                live[static_cast<std::size_t>(random() * static_cast<float>(live.size())) % live.size()];
            const Live& other =
                live[static_cast<std::size_t>(random() * static_cast<float>(live.size())) % live.size()];
            const btVector3 extent = proxy.max - proxy.min;
            const float how = random();
            if (how < 0.45f) {
                const btVector3 shift = (near() - proxy.min) * 0.1f;
                place(proxy, proxy.min + shift, proxy.max + shift);
            } else if (how < 0.6f) {
                place(proxy, proxy.min, proxy.min + size());
            } else if (how < 0.7f) {
                // Its minimum on x exactly at the other's maximum, or just past it.
                const float gap = random() < 0.5f ? 0.0f : 4e-6f;
                const btVector3 min(other.max.x() + gap, other.min.y(), other.min.z());
                place(proxy, min, min + extent);
            } else if (how < 0.78f) {
                place(proxy, proxy.min, proxy.max);
            } else if (how < 0.86f) {
                const btVector3 far(random() < 0.5f ? 9000.0f : -12000.0f, 0, 0);
                place(proxy, proxy.min + far, proxy.max + far);
            } else {
                const btVector3 min = near();
                place(proxy, min, min + extent);
            }
        }
        const Pairs pairs = PairsOf(sweep);
        ASSERT_EQ(PairsOf(*list), pairs) << "step " << step;
        mostPairs = std::max(mostPairs, pairs.size());
    }
    EXPECT_GT(mostPairs, 40u) << "the boxes must crowd for the comparison to mean much";
    for (const Live& proxy : live) {
        list->destroyProxy(proxy.list, &dispatcher);
        sweep.destroyProxy(proxy.sweep, &dispatcher);
    }
    EXPECT_TRUE(PairsOf(*list).empty());
}

}  // namespace
}  // namespace engine
