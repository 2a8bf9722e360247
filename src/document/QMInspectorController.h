#pragma once
// The inspector of one document window, without widgets: which panel shows for the timeline's
// selection, what its shared controls (timing, face, media) show, how the panels stack, and what
// an edit does to the behavior or the media item. Widgets mirror this state and hand every
// control change to the actions below; each completed edit becomes one undo step through the
// timeline.
#include "animation/QMBehavior.h"
#include "animation/QMBehaviorOptionDescription.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class NotificationCenter;
class QMAnimationGroup;
class QMTimeLineController;
struct Notification;

enum class QMInspectorPanel { None, Empty, Track, Media, Behavior };

// The timing panel's controls (smooth menu, speed slider and field, equal-speed switch) and the
// fade controls.
struct QMInspectorTiming {
    int smoothType = 3; // tag of the selected smooth entry
    double speed = 100;
    bool speedEnabled = false;
    bool equalSpeed = false;
    bool equalSpeedEnabled = false;
    int fadein = 0;
    int fadeout = 0;
};

struct QMInspectorFace {
    QStringList menuTitles; // the fixed first entry, then the behavior's titles
    int selectedIndex = 0;
    double fadein = 0; // × 100
};

struct QMInspectorPlacement {
    QRectF panel;
    std::optional<QRectF> timing;
    std::optional<QRectF> face;
    double height = 0;
};

class QMInspectorController {
public:
    // The notes of the behaviors' own panels, which the inspector follows; its own edits are
    // the model's commands, which announce each change once.
    static constexpr const char* optionsDidChangeNotification = QMBehavior::optionsDidChangeNotification;
    static constexpr const char* optionsDidFinalChangeNotification
        = QMBehavior::optionsDidFinalChangeNotification;

    // Tags of the shared controls.
    enum ShapeTag {
        SmoothMenuTag = 1,
        StrengthSliderTag = 2,
        SpeedSliderTag = 3,
        SpeedFieldTag = 4,
        EqualSpeedSwitchTag = 5
    };
    enum FaceTag { FaceMenuTag = 0, FaceFadeinSliderTag = 1, FaceFadeinFieldTag = 2 };
    enum MediaTag { BorderMenuTag = 0 };

    // The smooth menu's entries: title and tag (the smooth type).
    static const QList<QMBehaviorMenuItem>& smoothMenuItems();
    static QString faceMenuFirstTitle(); // "Unchanged"
    static QString noBorderTitle(); // "None"

    // Observes both option notifications on the timeline's center. borderFolders: where
    // scanBorderTitles looks (the resources' "Borders", then the user's frames).
    QMInspectorController(
        QMTimeLineController& timeline, NotificationCenter& center, QStringList borderFolders);
    ~QMInspectorController();
    QMInspectorController(const QMInspectorController&) = delete;
    QMInspectorController& operator=(const QMInspectorController&) = delete;

    // Rebuilds the state for the timeline's current selection and calls the change handler.
    void update();
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }
    // Answers whether the event being handled completes an edit (a left-button release or a key
    // press); set by the window. Without one, no "did change" completes an edit.
    void setEditCompletionTest(std::function<bool()> test) { m_editCompletes = std::move(test); }

    QMInspectorPanel panel() const { return m_panel; }
    QString title() const { return m_title; }
    QString trackInfo() const { return m_trackInfo; }
    QMAnimationGroup* selectedItem() const { return m_selectedItem; }
    QMBehavior* behavior() const;
    // The first picture file of the selected item's track (for a thumbnail); empty when none.
    QString firstPictureOfSelectedTrack() const;
    // The behavior's panel controls, built from its descriptions.
    const QMBehaviorOptionDescriptions& options() const { return m_options; }
    bool showsTiming() const { return m_showsTiming; }
    bool showsFace() const { return m_showsFace; }
    const QMInspectorTiming& timing() const { return m_timing; }
    const QMInspectorFace& face() const { return m_face; }
    // "None" and then the frame titles; the titles are read the first time the media panel shows.
    QStringList borderMenuTitles() const;
    int selectedBorderIndex() const { return m_selectedBorderIndex; }

    // The panel and the shared panels under it, in the document view (y grows downward):
    // empty, track and media panels centred at the top of a view `width` wide; a behavior's panel
    // at (4, 0) with the timing and face panels under it.
    QMInspectorPlacement positionSubviewsAndResizeToFit(
        double width, const QSizeF& panelSize, const QSizeF& timingSize, const QSizeF& faceSize) const;

    // --- Control actions. didChange: whether the control's value changed while editing ---
    void inspectorSeizeReleaseSmoothDidChange(bool didChange = true);
    void inspectorShapeOptionDidChange(int tag, double value, bool didChange = true);
    void inspectorFaceOptionDidChange(int tag, double value, bool didChange = true);
    void inspectorMediaOptionDidChange(int tag, int selectedIndex);
    // A control of the behavior's own panel: the shown value of options()[index].
    bool behaviorOptionDidChange(int index, double shownValue, bool didChange = true);
    double behaviorOptionValue(int index) const;
    // A colour well: the three parts of options()[index] at once, one notification.
    bool behaviorColourDidChange(int index, double red, double green, double blue);
    double behaviorColourPart(int index, int part) const;
    // A text field: the whole text of options()[index].
    bool behaviorTextDidChange(int index, const QString& text);
    QString behaviorOptionText(int index) const;

    // --- Notification handlers ---
    void inspectorOptionsDidChange(const Notification& notification);
    void inspectorOptionsDidFinalChange(const Notification& notification);

    // Files directly in the folders whose names end in ".tif" and do not begin with ".", without
    // the extension, sorted case-insensitively.
    static QStringList scanBorderTitles(const QStringList& folders);

private:
    // An edit of the selected item through the model; final: complete whatever the event.
    bool edit(const std::function<bool(QMAnimationGroup&)>& change, bool final);
    bool editBehavior(const std::function<bool(QMBehavior&)>& change, bool final = false);
    // A control of a behavior's panels that changes no option still has the scene computed
    // again.
    bool recompute();
    void completeEdit();
    void readBehavior();

    QMTimeLineController& m_timeline;
    NotificationCenter& m_center;
    QStringList m_borderFolders;
    std::function<void()> m_changeHandler;
    std::function<bool()> m_editCompletes;

    QMInspectorPanel m_panel = QMInspectorPanel::None;
    QMAnimationGroup* m_selectedItem = nullptr;
    QString m_title;
    QString m_trackInfo;
    QMBehaviorOptionDescriptions m_options;
    bool m_showsTiming = false;
    bool m_showsFace = false;
    QMInspectorTiming m_timing;
    QMInspectorFace m_face;
    std::optional<QStringList> m_borderTitles;
    int m_selectedBorderIndex = 0;
    bool m_isUpdating = false;
};
