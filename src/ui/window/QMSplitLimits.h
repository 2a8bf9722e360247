#pragma once
// The document window's split between the scene (above) and the timeline (below): the divider
// stays at least 397 points from the top and 163 (126 + 37) from the bottom, and a window made
// smaller keeps the upper pane at 397 and takes the difference from the lower one.
class QMSplitLimits {
public:
    static constexpr int minimumUpperHeight = 397;
    static constexpr int lowerReserve = 126 + 37;

    // Where the divider may go in a window of this height (top of the divider from the top).
    static int minimumPosition(int windowHeight);
    static int maximumPosition(int windowHeight);
    static int constrainedPosition(int proposed, int windowHeight);
    // The upper pane's height after the window took a new height (the platform's default rule
    // keeps the upper pane and gives the change to the lower one, within the limits above).
    static int upperHeightAfterResize(int upperHeight, int newWindowHeight);
    // The smallest window height the limits leave room for.
    static int minimumWindowHeight() { return minimumUpperHeight + lowerReserve; }
};
