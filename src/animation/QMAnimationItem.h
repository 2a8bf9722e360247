#pragma once
// What the engine and the snapshot cache need from a timeline item: where it sits (track, layer,
// first frame and length) and the behavior it carries. The timeline's items implement it.
#include <QRectF>

#include <vector>

class QMBehavior;

class QMAnimationItem {
public:
    virtual ~QMAnimationItem() = default;
    virtual int track() const = 0;
    virtual int layer() const = 0;
    // x is the first frame, width the length in frames.
    virtual QRectF frame() const = 0;
    virtual QMBehavior* behavior() const = 0;
};

using QMAnimationItemList = std::vector<QMAnimationItem*>;
