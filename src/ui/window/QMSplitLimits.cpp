/*
 * Clamps the divider position to a range worked out from the window height.
 */
#include "ui/window/QMSplitLimits.h"

#include <algorithm>

int QMSplitLimits::minimumPosition(int)
{
    return minimumUpperHeight;
}

int QMSplitLimits::maximumPosition(int windowHeight)
{
    // Never above the minimum: neither pane collapses.
    return std::max(minimumUpperHeight, windowHeight - lowerReserve);
}

int QMSplitLimits::constrainedPosition(int proposed, int windowHeight)
{
    // The bounds stay in order, as std::clamp requires: a 500 high window gives 397 for both, not
    // 337.
    return std::clamp(proposed, minimumPosition(windowHeight), maximumPosition(windowHeight));
}

int QMSplitLimits::upperHeightAfterResize(int upperHeight, int newWindowHeight)
{
    if (upperHeight < minimumUpperHeight)
        return minimumUpperHeight;
    return constrainedPosition(upperHeight, newWindowHeight);
}
