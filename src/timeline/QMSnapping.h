#pragma once
// Where dragged item edges snap to: the playhead, the ends of other items and extra frames (the
// music's beats); and the indicator line that shows the snap. Used by the move and trim tools.
#include "timeline/QMItemDrag.h"
#include "timeline/QMTimeLineTool.h"

#include <vector>

class QMSnapping : public QMTimeLineTool {
public:
    static constexpr double snapDistance = 5;

    using QMTimeLineTool::QMTimeLineTool;

    // The playhead within 5 frames, else the nearest item end or snap frame within 5; -1 for none.
    // Shows the snap indicator. Callers accept only results above 0.
    double snapPointForObject(const QMAnimationGroup& item, double frame, QMMouseModifiers modifiers);
    void clearSnapIndicator();
    // In increasing order.
    void setSnapFrames(std::vector<int> frames) { m_snapFrames = std::move(frames); }
    const std::vector<int>& snapFrames() const { return m_snapFrames; }

private:
    std::vector<int> m_snapFrames;
};
