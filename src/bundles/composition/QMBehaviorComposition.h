#pragma once
// The animation that runs a composition over the pictures it holds: every frame each held
// picture lists the composition with its input values and the item's progress, and the
// composer renders it over the picture. Its options are the composition's own published inputs.
#include "animation/QMBehavior.h"
#include "animation/QMCompositionControls.h"
#include "foundation/Dictionary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QMCompositionRenderer;

class QMBehaviorComposition : public QMBehavior, public QMCompositionControls {
public:
    QMBehaviorComposition() = default; // init

    QString className() const override { return QStringLiteral("QMBehaviorComposition"); }
    QString title() const override;
    void setTitle(const QString& title) override { setQuartzComposition(title); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }
    bool supportsTimingOptions() const override { return !m_compositionFile.isEmpty(); }

    // Finds "<title>.qtz" in the resource folder "Compositions", then in the user's; false (with
    // the missing alert, once per behavior) when neither has it. Titles that name another folder
    // are not looked up.
    bool setQuartzComposition(const QString& title);

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    // Every value copied; dictionaries one level deep.
    static Dictionary copyDictionary(const Dictionary& dictionary);
    void updateAttributesFromDictionary(
        const Dictionary& source, const QStringList* ignoreKeys, bool overwriteValues, bool removeNonExist);
    // The entry's port range, narrowed by the renderer's "<key>Range" output; false without entry.
    bool getForKey(
        const QString& key, double& minValue, double& maxValue, const QMCompositionRenderer* renderer) const;

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // --- Option panel, as logic ---
    // "%@ (Quartz Composition)" with the title, or "Composition" without one; then updateInspectorView.
    void showBehaviorOptions() override;
    QString optionsTitle() const override { return m_optionsTitle; }
    // Merges the composition's current ports and rebuilds attributeTags and the controls; false
    // when there is no inspector (no file, or no renderer).
    bool updateInspectorView();
    const std::vector<QMCompositionControl>& controls() const override { return m_controls; }
    // A control changed: its value becomes the entry's "__QMData" ("QMBehaviorOptionsDidFinalChange"
    // is posted, or "QMBehaviorOptionsDidChange" while a slider is dragged). Numbers are limited
    // to the control's range; the stored text is returned.
    QString setControlValue(int tag, const QVariant& value, bool finalChange = true) override;
    // The text of the debug information alert, and the alert itself.
    QString rendererDebugInfo() const;
    void showRendererDebugInfo() override;
    void showDict(const Dictionary& dictionary) const;

    const QString& compositionTitle() const { return m_compositionTitle; }
    const QString& compositionFile() const { return m_compositionFile; }
    const QString& compositionDescription() const { return m_compositionDescription; }
    const Dictionary& attributes() const { return m_attributes; }
    const QStringList& attributeTags() const { return m_attributeTags; }
    bool didDisplayLoadError() const { return m_didDisplayLoadError; }

private:
    QMCompositionRenderer* inspectorRenderer() const;

    QString m_compositionTitle;
    QString m_compositionFile;
    QString m_compositionDescription;
    Dictionary m_attributes;
    QStringList m_attributeTags;
    std::vector<QMCompositionControl> m_controls;
    QString m_optionsTitle;
    bool m_didDisplayLoadError = false;
};
