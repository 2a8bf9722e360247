#pragma once
// Pan and zoom inside each held picture: the part of the picture shown on its object moves from a
// start to an end window (a centre and a zoom, always inside the picture), eased by the smoothing
// choice, on every picture at once or on each in its turn. Drawn by texture coordinates.
#include "animation/QMBehavior.h"

#include <vector>

class QMBehaviorPanZoom : public QMBehavior {
public:
    QMBehaviorPanZoom() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorPanZoom"); }
    QString title() const override { return QStringLiteral("Pan and Zoom"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void setDuration(int duration) override;
    // The first frames of the pictures after the first (none: equal shares of the item).
    const std::vector<int>& turnStarts() const { return m_turnStarts; }
    void setTurnStarts(std::vector<int> starts) { m_turnStarts = std::move(starts); }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // A window of the picture: its centre (fractions, origin upper left) and zoom (1: the whole
    // picture, 2: half of each side). The window is moved inward until it lies inside the picture.
    struct Framing {
        float centreX = 0.5f;
        float centreY = 0.5f;
        float zoom = 1.0f;
    };
    static constexpr float minimumZoom = 1.0f;
    static constexpr float maximumZoom = 8.0f;
    // The "random but tasteful" end: zoom 1.15 towards a point of the picture.
    static constexpr float tastefulZoom = 1.15f;

    Framing startFraming() const { return m_start; }
    void setStartFraming(const Framing& framing) { m_start = framing; }
    Framing endFraming() const { return m_end; }
    void setEndFraming(const Framing& framing) { m_end = framing; }
    bool inTurn() const { return m_inTurn; }
    void setInTurn(bool on) { m_inTurn = on; }
    bool randomFraming() const { return m_randomFraming; }
    void setRandomFraming(bool on) { m_randomFraming = on; }
    int randomSeed() const { return m_randomSeed; }
    void setRandomSeed(int seed) { m_randomSeed = seed; }

    // The framings picture index gets: the options', or its own random pair.
    void framingsOfPicture(int index, Framing& start, Framing& end) const;
    // Where a framing puts the texture window (x, y, width, height in picture fractions).
    static void windowOfFraming(const Framing& framing, float& x, float& y, float& width, float& height);

private:
    Framing m_start {};
    Framing m_end { 0.5f, 0.5f, tastefulZoom };
    bool m_inTurn = false;
    bool m_randomFraming = true;
    int m_randomSeed = 1;
    std::vector<int> m_turnStarts;
};
