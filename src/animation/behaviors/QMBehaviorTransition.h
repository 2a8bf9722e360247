#pragma once
// Shows the held pictures one after another in their places, each for an equal share of the item,
// and changes from one to the next with a transition of a given length: crossfade, dip to black
// or white, wipe, push or a 3-D card flip. Every frame it acts on the pair of the outgoing and the
// incoming picture; the others wait, veiled.
#include "animation/QMBehavior.h"

#include <vector>

class QMBehaviorTransition : public QMBehavior {
public:
    enum Style {
        Crossfade = 0,
        DipToBlack = 1,
        DipToWhite = 2,
        Wipe = 3,
        Push = 4,
        CardFlip = 5,
    };
    // Where the wipe's edge, the pushed pictures or the card's front go.
    enum Direction { Left = 0, Right = 1, Up = 2, Down = 3 };

    static constexpr int defaultLength = 12;
    static constexpr int maximumLength = 250;

    QMBehaviorTransition() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorTransition"); }
    QString title() const override { return QStringLiteral("Transitions"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return false; }

    void setDuration(int duration) override;
    // The first frames of the pictures after the first (none: equal shares of the item).
    const std::vector<int>& turnStarts() const { return m_turnStarts; }
    void setTurnStarts(std::vector<int> starts) { m_turnStarts = std::move(starts); }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    int direction() const { return m_direction; }
    void setDirection(int direction) { m_direction = direction; }
    int length() const { return m_length; }
    void setLength(int frames) { m_length = frames; }

    // What frame time shows of count pictures: the outgoing and incoming one (the same when no
    // transition runs) and the progress 0 … 1 from the one to the other.
    struct Moment {
        int outgoing = 0;
        int incoming = 0;
        float progress = 0;
    };
    Moment momentAtFrame(int time, int count) const;

    // How far in front of the outgoing picture the incoming one is brought, so that it is drawn
    // over it (scene units, along its facing).
    static constexpr float frontOffset = 0.002f;

private:
    // How far picture index lies behind picture other along its facing, both as the item found
    // them (0 when it is not behind).
    float distanceBehind(const QMOpenGLObjectList& objects, int index, int other) const;
    // The effect on one picture: its alpha, turn and offset towards the camera relative to
    // where the item found it, written through the change records and the internal buffer.
    void present(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects, int index,
        float alphaChange, float turn, float offset);

    int m_style = Crossfade;
    int m_direction = Left;
    int m_length = defaultLength;
    std::vector<int> m_turnStarts;
};
