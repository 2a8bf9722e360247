#pragma once
// One document's timeline: every edit of the item list with its undo step (adding and deleting
// items, option edits from the inspector, the clipboard, the keyboard, renumbering items when the
// track model changes), and the playhead and playback, which drive the animation engine it owns.
#include "animation/QMAnimationEngine.h"
#include "foundation/Clock.h"
#include "foundation/Dictionary.h"
#include "timeline/QMTimeLineView.h"

#include <functional>
#include <memory>

struct Notification;

// One completed option edit of an item: its file form before and after.
struct QMAnimationOptionsChange {
    std::shared_ptr<QMAnimationGroup> animation;
    Dictionary oldDictionary;
    Dictionary newDictionary;
};

// One seize point of an item, as the seize-point commands add and remove it.
struct QMSeizePointChange {
    std::shared_ptr<QMAnimationGroup> animation;
    int seizePointIndex = 0;
    float seizePointTime = 0;
    float seizePointLevel = 0;
};

// Keys the timeline reacts to (first character of the key, modifiers aside).
enum class QMKey {
    Delete,
    ForwardDelete,
    Space,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    PageUp,
    PageDown,
    Other
};

class QMTimeLineController : public QMTimeLineView {
public:
    static const QString animationPboardType; // "ComQuillmereAnimationPboardType"
    static const char* const documentWillGoFullScreenNotification; // "QMDocumentWillGoFullScreen"
    static constexpr int fastStep = 3;
    static constexpr double playheadStripWidth = 200;
    static constexpr int avoidDrawingLimit = 9;
    static constexpr double lineScrollStep = 32;

    explicit QMTimeLineController(const QMTimeLineServices& services);
    ~QMTimeLineController() override;

    // --- Renumbering after the track model changed ---
    void addTrackAboveTrack(int track) override;
    void addTrackBelowTrack(int track);
    void deleteTrack(int track, int withLayers) override;
    void addLayerAbove(int layer, int forTrack) override;
    void deleteLayer(int layer, int forTrack) override;
    // Every item's y from its row, and its frame applied again.
    void updateItemFrames();

    // --- Adding and deleting, one undo step each ---
    // Places the item on its row, inserts it and loads its media; nullptr (and no undo step)
    // when the media could not be loaded.
    QMAnimationGroup* addAnimation(std::shared_ptr<QMAnimationGroup> item);
    // Refused with an alert for a container that still holds animations.
    void deleteAnimation(QMAnimationGroup* item);
    void deleteSelectedItem();
    void addSeizePoint(const QMSeizePointChange& change);
    void deleteSeizePoint(const QMSeizePointChange& change);

    // --- Option editing from the inspector: one undo step per completed edit ---
    void animationDidStartEditing(QMAnimationGroup* item);
    // The notification's object is the behavior whose option changed.
    void behaviorOptionsDidChange(const Notification& notification);
    void animationDidEndEditing(QMAnimationGroup* item);
    void setAnimationOptionsToDict(const QMAnimationOptionsChange& change);
    bool animationDidChangeDuringEditing() const { return m_animationDidChangeDuringEditing; }
    const Dictionary& editedAnimationsDictionary() const { return m_editedAnimationsDictionary; }
    void updateSelectedItemIndicator();

    // --- Clipboard ---
    void copy();
    void cut();
    void paste();
    bool validateMenuItem(QMTimeLineAction action) const override;

    // --- Keyboard and main menu ---
    void keyDown(QMKey key, bool optionKey);
    void mainMenuAddTrack();
    void mainMenuDeleteTrack();

    // --- Playhead and playback ---
    // Clamps the frame to the timeline, redraws the timeline (every tenth time with
    // avoidDrawing), scrolls it into view unless avoidScrolling, and animates the scene.
    void setPlayhead(int frame, bool avoidDrawing = false, bool avoidScrolling = false) override;
    // The engine brings the scene view to the frame (clamped to the timeline) as setPlayhead
    // does, but the playhead, the timeline's drawing and its scrolling stay as they are.
    void animateFrame(int frame);
    // Each track's objects as last handed to the scene view.
    const std::vector<const QMOpenGLObjectList*>& objectsOfAllTracks() const { return m_objectsOfAllTracks; }
    void animateGroups(const QMAnimationItemList& groups, int time);
    void refreshDisplay() { setPlayhead(m_playhead); }
    void play();
    bool isPlaying() const { return m_playTimer != 0; }
    void playOneFrame();
    void fastForward();
    void fastRewind();
    void gotoFirstAnimation();
    void gotoLastAnimation();
    // Another document takes the screen: stop playing.
    void documentWillGoFullScreen(const Notification& notification);
    void postDocumentWillGoFullScreen();

    QMAnimationEngine& animationEngine() { return m_animationEngine; }
    int avoidDrawingCounter() const { return m_avoidDrawingCounter; }
    int lastDrawingPlayhead() const { return m_lastDrawingPlayhead; }
    double timeAtPlayStart() const { return m_timeAtPlayStart; }
    int playheadAtPlayStart() const { return m_playheadAtPlayStart; }

    // --- File form ---
    // The timeline's keys, the tracks ("NumberOfTracks", "Track %d") and "Items", all in one
    // flat dictionary that the document completes with its own keys.
    Dictionary encodedDictionary() const;
    // Rebuilds the tracks and items from a project dictionary; values of the wrong kind read as
    // missing. Items whose behavior class cannot be made are dropped and listed in one alert.
    void initWithDictionary(const Dictionary& dictionary);
    // The tags of the texture-size menu: 64, 128, 256, 512, 1024, 2048 and 4096 (for 4K movies; the
    // menus offer only the sizes the graphics card takes).
    static bool isTextureSizeTag(int size);
    // The perspective slider: the main view takes its projection angle from it.
    float perspectiveAngle() const { return m_perspectiveAngle; }
    void setPerspectiveAngle(float angle);
    void setPerspectiveAngleHandler(std::function<void(float)> handler)
    {
        m_perspectiveAngleHandler = std::move(handler);
    }

    // --- Container boxes in the scene view ---
    bool displayBoxBounds() const { return m_displayBoxBounds; }
    void setDisplayBoxBounds(bool on);
    int boundingBoxesCount() const;

private:
    // Runs a jump with playback paused around it.
    template <class Jump> void jumpPausingPlayback(Jump jump);
    void invalidateTrack(int track, double fromX);
    QMAnimationGroup* pasteBehaviorItem(std::shared_ptr<QMAnimationGroup> item, int track, int layer);
    void refusePaste(const QString& title, const QString& message);
    void renumbered();

    QMAnimationEngine m_animationEngine;
    std::vector<const QMOpenGLObjectList*> m_objectsOfAllTracks; // reused every frame
    int m_avoidDrawingCounter = 0;
    int m_lastDrawingPlayhead = 0;
    double m_timeAtPlayStart = 0;
    int m_playheadAtPlayStart = 0;
    Clock::TimerId m_playTimer = 0;
    bool m_displayBoxBounds = true;

    float m_perspectiveAngle = 45;
    std::function<void(float)> m_perspectiveAngleHandler;

    Dictionary m_editedAnimationsDictionary;
    bool m_animationDidChangeDuringEditing = false;
};
