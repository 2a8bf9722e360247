#pragma once
// The built-in demo project: ten seconds on the demo photos that show what the system does. One
// container holds every picture; an arrangement opens them into a wall that bends into a ring and
// settles back, a motion runs a wave through the wall, a rotation turns the ring while its pictures
// become cubes and squares again, and a camera track and a light track frame and light it all from
// the first frame.
class QMDocument;

class QMDemoProject {
public:
    static constexpr int numberOfDemoPhotos = 10;
    static constexpr int duration = 250; // frames

    // Fills a set-up document that has no items yet; false when an item could not be added
    // (for instance when the demo photos are missing).
    static bool build(QMDocument& document);
};
