#pragma once
// The option that Move To Point, Move To Point And Back, Attraction and Explosion share: one
// point of the scene, shown by the view's selected-item indicator and chosen with the panel's
// 3-D selector.
#include "animation/QMBehavior.h"

class QMPointOptionBehavior : public QMBehavior {
public:
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override
    {
        indicator.enabled = true;
        indicator.x = m_point.x;
        indicator.y = m_point.y;
        indicator.z = m_point.z;
        return true;
    }

    // The point chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& point)
    {
        m_point = point;
        postBehaviorOptionsDidChange();
    }

protected:
    QMPointOptionBehavior() = default;
    QMVector m_point { 1, 1, 1 };
};
