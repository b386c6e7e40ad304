// Tyre marks on the ground: a ring buffer of marks (the oldest is overwritten when it is full) forming
// strips.
//   int id = -1;  ...  id = skidMarks->AddSkidMark(wheelPosition, groundNormal, intensity, id);
// Passing the returned index back continues the strip: the new mark joins the previous one with a segment.
// -1 (or any index that is not a live mark) starts a new strip. A mark closer than minDistance to the
// previous one is not added and the previous index is returned; one farther than maxDistance starts a new
// strip (a wheel that jumped). Intensity is the mark's opacity, clamped to 0..1. Clear() removes every mark.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class SkidMarks final : public Component {
  public:
    static constexpr int kDefaultCapacity = 1024;

    struct Mark {
        Vector3 position;  // lifted by groundOffset along the normal
        Vector3 normal;
        Vector3 side;  // half the width across the strip; zero for a strip of one mark
        float intensity = 0;
        int previous = -1;         // the mark this one joins, or -1
        std::uint64_t serial = 0;  // 0 for an empty slot
        std::uint64_t previousSerial = 0;
    };
    // A drawable piece of strip: a quad from the previous mark to this one.
    struct Segment {
        Vector3 startLeft, startRight, endLeft, endRight;
        Vector3 normal;
        float startIntensity = 0, endIntensity = 0;
    };

    // A capacity below 2 is logged and raised to 2.
    explicit SkidMarks(int capacity = kDefaultCapacity);

    float markWidth = 0.35f;
    float groundOffset = 0.02f;
    float minDistance = 0.1f;
    float maxDistance = 6;
    // Multiplied by each mark's intensity (alpha).
    Color color{0.12f, 0.12f, 0.12f, 1};

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    int AddSkidMark(Vector3 position, Vector3 normal, float intensity, int lastIndex);
    void Clear();

    int capacity() const { return static_cast<int>(marks_.size()); }
    int markCount() const { return count_; }
    // Slot `index` of the ring; check serial != 0 for a live mark.
    const Mark& mark(int index) const { return marks_[static_cast<std::size_t>(index)]; }
    // The segment that ends at mark `index`; false when that mark starts a strip, is not live, or its
    // previous mark has been overwritten.
    bool GetSegment(int index, Segment& out) const;
    // Changes with every added mark and every Clear(), so the renderer rebuilds its buffer only then.
    std::uint64_t version() const { return version_; }

  private:
    bool IsLive(int index) const;

    std::vector<Mark> marks_;
    int next_ = 0;
    int count_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t version_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
