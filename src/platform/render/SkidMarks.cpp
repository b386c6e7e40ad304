/*
 * Keeps tyre marks in a fixed ring of slots, linking a mark to its predecessor by slot index plus
 * serial number. AddSkidMark fills the next slot, and GetSegment later turns a mark and its
 * predecessor into a quad. The serial tells GetSegment whether the predecessor's slot has been
 * reused in between.
 */
#include "platform/render/SkidMarks.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace engine {

SkidMarks::SkidMarks(int capacity) {
    // With a single slot each mark would overwrite the one it should join, and a negative value
    // cast to size_t would ask for a huge vector.
    if (capacity < 2) {
        Log::Error("[SkidMarks] capacity " + std::to_string(capacity) + " raised to 2");
        capacity = 2;
    }
    marks_.resize(static_cast<std::size_t>(capacity));
}

bool SkidMarks::IsLive(int index) const {
    return index >= 0 && index < capacity() && marks_[static_cast<std::size_t>(index)].serial != 0;
}

int SkidMarks::AddSkidMark(Vector3 position, Vector3 normal, float intensity, int lastIndex) {
    Vector3 up = normal.normalized();
    if (up.sqrMagnitude() == 0)
        up = Vector3::up();
    Vector3 lifted = position + up * groundOffset;

    const int index = next_;
    bool join =
        IsLive(lastIndex) && lastIndex != index;  // the oldest mark cannot be joined as it is replaced
    if (IsLive(lastIndex)) {
        float distance = Vector3::Distance(lifted, marks_[static_cast<std::size_t>(lastIndex)].position);
        // Returning before any write leaves the ring and version_ untouched, so the caller keeps
        // passing the same index until the wheel has moved far enough.
        if (distance < minDistance)
            return lastIndex;
        if (distance > maxDistance)
            join = false;
    }

    Mark& mark = marks_[static_cast<std::size_t>(index)];
    mark.position = lifted;
    mark.normal = up;
    mark.intensity = Mathf::Clamp01(intensity);
    // Serials start at 1 and keep rising even across Clear(), so a reused slot never repeats an
    // old serial and 0 can mean empty.
    mark.serial = nextSerial_++;
    mark.side = {};
    mark.previous = -1;
    mark.previousSerial = 0;
    if (join) {
        Mark& previous = marks_[static_cast<std::size_t>(lastIndex)];
        Vector3 along = (lifted - previous.position).normalized();
        // Perpendicular to both travel and normal, and half the width long: 0.175 for the default
        // width of 0.35.
        Vector3 side = Vector3::Cross(along, up).normalized() * (markWidth * 0.5f);
        mark.side = side;
        mark.previous = lastIndex;
        mark.previousSerial = previous.serial;
        // A strip's first mark learns its direction from the second.
        if (previous.side.sqrMagnitude() == 0)
            previous.side = side;
    }
    // With capacity 4, next_ runs 0, 1, 2, 3, 0 while count_ stops at 4.
    next_ = (next_ + 1) % capacity();
    count_ = std::min(count_ + 1, capacity());
    ++version_;
    return index;
}

void SkidMarks::Clear() {
    std::fill(marks_.begin(), marks_.end(), Mark{});
    next_ = 0;
    count_ = 0;
    ++version_;
}

bool SkidMarks::GetSegment(int index, Segment& out) const {
    if (!IsLive(index))
        return false;
    const Mark& end = marks_[static_cast<std::size_t>(index)];
    if (end.previous < 0)
        return false;
    const Mark& start = marks_[static_cast<std::size_t>(end.previous)];
    // With capacity 4, the fifth mark puts serial 5 in slot 0. The mark in slot 1 still remembers
    // serial 1, so it yields no segment rather than a quad to an unrelated mark.
    if (start.serial != end.previousSerial)
        return false;
    out.startLeft = start.position + start.side;
    out.startRight = start.position - start.side;
    out.endLeft = end.position + end.side;
    out.endRight = end.position - end.side;
    out.normal = end.normal;
    out.startIntensity = start.intensity;
    out.endIntensity = end.intensity;
    return true;
}

}  // namespace engine
