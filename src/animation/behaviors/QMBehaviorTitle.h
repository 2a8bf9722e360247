#pragma once
// Writes a title on each held picture: a text (several lines, each blank line starting another
// block) in a font, colour, outline and shadow, aligned and placed on the picture or below it,
// over no background, a colour or a card. The drawing lays the text out (right-to-left and
// combining scripts included) at the output's own pixel size.
#include "animation/QMBehavior.h"
#include "animation/QMTitleStyle.h"

class QMBehaviorTitle : public QMBehavior {
public:
    enum Source { OwnText = 0, FileName = 1, Date = 2, Description = 3 };

    QMBehaviorTitle();

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorTitle"); }
    QString title() const override { return QStringLiteral("Title"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    int source() const { return m_source; }
    void setSource(int source);
    const QMTitleStyle& style() const { return m_style; }
    void setStyle(const QMTitleStyle& style);
    bool keepAfterEnd() const { return m_keepAfterEnd; }
    void setKeepAfterEnd(bool on) { m_keepAfterEnd = on; }

    // The texts the objects get: the title (or the caption's source) and the style.
    const QString* shownText() const { return m_shownText; }
    const QString* shownStyle() const { return m_shownStyle; }

protected:
    void intern();

    QString m_text = QStringLiteral("Title");
    int m_source = OwnText;
    QMTitleStyle m_style {};
    bool m_keepAfterEnd = false;
    bool m_captionSlot = false; // writes the objects' caption instead of their title
    const QString* m_shownText = nullptr;
    const QString* m_shownStyle = nullptr;
};

// The caption of each picture of a photo track: its file name (or date, or description) in
// smaller letters below the picture.
class QMBehaviorCaption : public QMBehaviorTitle {
public:
    QMBehaviorCaption();
    QString className() const override { return QStringLiteral("QMBehaviorCaption"); }
    QString title() const override { return QStringLiteral("Caption"); }
};
