#pragma once
// Seeks the movie textures of its group to a time and sets what they do at their end, once, at
// the item's first frame.
#include "animation/QMBehavior.h"

class QMBehaviorMovie : public QMBehavior {
public:
    QMBehaviorMovie() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorMovie"); }
    QString title() const override { return QStringLiteral("Movie"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsTimingOptions() const override { return false; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Whole seconds into the movie.
    int movieTime() const { return m_movieTime; }
    void setMovieTime(int seconds) { m_movieTime = seconds; }
    // A movie end action (QMMovieEndAction...).
    int movieEndAction() const { return m_movieEndAction; }
    void setMovieEndAction(int action) { m_movieEndAction = action; }

private:
    int m_movieTime = 0;
    int m_movieEndAction = QMMovieEndActionLoop;
};
