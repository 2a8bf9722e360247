#pragma once
// The built-in demo project: six seconds on the demo photos that show what the system does, two
// containers whose seize curves share the pictures, arrangements, motions and rotations inside
// them, and a camera track and a light track.
class QMDocument;

class QMDemoProject {
public:
    static constexpr int numberOfDemoPhotos = 10;
    static constexpr int duration = 150; // frames

    // Fills a set-up document that has no items yet; false when an item could not be added
    // (for instance when the demo photos are missing).
    static bool build(QMDocument& document);
};
