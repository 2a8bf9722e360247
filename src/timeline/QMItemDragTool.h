#pragma once
// What the tools that drag an item (move, trim, seize) share: taking the press, following the
// mouse, and committing the change on release as one undoable command; and the limits of the
// item's container.
#include "show/QMAnimationGroup.h"
#include "timeline/QMItemDrag.h"
#include "timeline/QMTimeLineTool.h"

#include <QSizeF>

class QMSnapping;

class QMItemDragTool : public QMTimeLineTool {
public:
    enum class Grab {
        Taken, // the tool carries the drag
        Passed, // another tool may take it
        Refused, // no drag follows
    };

    QMItemDragTool(QMTimeLineController& timeLine, QMSnapping& snapping)
        : QMTimeLineTool(timeLine)
        , m_snapping(snapping)
    {
    }

    // The press on the drag's item: sets the mode and the offset when taken.
    virtual Grab grab(QMItemDrag& drag, const QPointF& point) = 0;
    // The item follows the mouse (already slowed down).
    virtual void dragTo(QMItemDrag& drag, const QPointF& mouse) = 0;
    // The release: the item stands at its frame at the press and the change is made undoable.
    virtual void commit(const QMItemDrag& drag) = 0;

    // Items stay inside their container; containers stay around their items.
    QPointF layerRangeAdjustedPosition(const QPointF& position, const QMAnimationGroup& item) const;
    QSizeF layerRangeAdjustedSize(const QSizeF& size, const QMAnimationGroup& item) const;

protected:
    QMSnapping& snapping() const { return m_snapping; }
    static bool isContainer(const QMAnimationGroup& item)
    {
        return item.animationType() == QMItemTypeContainer;
    }
    const QMAnimationGroup* containerAround(const QMAnimationGroup& item) const;
    QMAnimationGroupPointers rowNeighbours(const QMAnimationGroup& item) const;

private:
    QMSnapping& m_snapping;
};
