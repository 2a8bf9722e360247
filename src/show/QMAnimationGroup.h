#pragma once
// One timeline item: a behavior, a container, or a track's media, light or camera, on one layer
// of one track over a range of frames. Media, light and camera items create their track's scene
// objects when they join the timeline and remove them when they leave.
#include "animation/QMAnimationItem.h"
#include "animation/QMBehavior.h"
#include "animation/QMTypeCodes.h"
#include "foundation/Dictionary.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class NotificationCenter;
class QMTrackModelOwner;

class QMAnimationGroup : public QMAnimationItem {
public:
    // initWithFrame: the rectangle as given, kind, track and layer 0, no behavior, unlocked.
    explicit QMAnimationGroup(const QRectF& frame = QRectF());
    ~QMAnimationGroup() override;
    QMAnimationGroup(const QMAnimationGroup&) = delete;
    QMAnimationGroup& operator=(const QMAnimationGroup&) = delete;

    // QMAnimationItem
    int track() const override { return m_track; }
    int layer() const override { return m_layer; }
    QRectF frame() const override { return m_frame; }
    // The frames the item covers, as whole frame numbers: the first, the first after them, and
    // how many. The rectangle is where the item is drawn; a frame t is covered when
    // x <= t < x + width.
    int startFrame() const;
    int endFrame() const;
    int length() const { return endFrame() - startFrame(); }
    QMBehavior* behavior() const override { return m_behavior.get(); }
    // The center of the document the item belongs to; its behavior, now and after any change
    // of behavior, posts its option changes there.
    void setNotificationCenter(NotificationCenter* center);

    // Stores the rectangle; fixes the height for the row (23 on layer 0 and for containers, else
    // 31) and, off layer 0, gives the behavior the width in whole frames as its duration.
    void setFrame(const QRectF& frame);
    void setTrack(int track) { m_track = track; }
    void setLayer(int layer) { m_layer = layer; }

    int animationType() const { return m_animationType; }
    bool isMediaItem() const
    {
        return m_animationType >= QMItemTypeIPhotoAlbum && m_animationType <= QMItemTypeTransparentDummy;
    }
    bool isLightItem() const
    {
        return m_animationType >= QMItemTypeLight1 && m_animationType <= QMItemTypeLight4;
    }
    bool isCameraItem() const { return m_animationType == QMItemTypeCamera; }

    void setLayerBehavior(std::unique_ptr<QMBehavior> behavior); // container item
    void setTypeLayer(); // container kind only
    void setBehavior(std::unique_ptr<QMBehavior> behavior); // behavior item
    void setIPhotoAlbumName(const QString& name);
    QString iPhotoAlbumName() const { return m_iPhotoAlbumName; }
    void setMediaFilenames(const QStringList& filenames);
    QStringList mediaFilenames() const { return m_mediaFilenames; }
    void setMediaDemos(int numberOfDemoPhotos);
    int numberOfDemoPhotos() const { return m_numberOfDemoPhotos; }
    void setTransparentDummy();
    // 1 to 4 makes a light item; any other number changes nothing (false).
    bool setLightNumber(int lightNumber);
    int lightNumber() const { return m_lightNumber; }
    void setCamera();

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    int additionalDisplays() const { return m_additionalDisplays; }
    void setAdditionalDisplays(int displays) { m_additionalDisplays = displays; }
    // A null text means none.
    QString borderTitle() const { return m_borderTitle; }
    void setBorderTitle(const QString& title) { m_borderTitle = title; }
    bool loadError() const { return m_loadError; }

    // Range texts "{location, length}".
    void clearConflictRanges();
    void addConflictRange(int location, int length);
    const QStringList& conflictRanges() const { return m_conflictRanges; }

    // Loads the item's media, light or camera into its track. Answers this item, or nullptr
    // when the media could not be loaded (the album and files kinds show an alert first).
    QMAnimationGroup* itemWasAddedToTimeline(QMTrackModelOwner& controller);
    // Media, light and camera items (not the transparent placeholder) leave their track without
    // objects.
    void itemWillBeRemovedFromTimeline(QMTrackModelOwner& controller);

    // File and pasteboard form. Reading answers false when a behavior is named that cannot be
    // made here: no "Class", an unknown class, or "QMBehaviorComposition" when compositions are
    // unavailable. An item that already has a behavior lets it re-read its keys instead.
    Dictionary encodedDictionary() const;
    bool initWithDictionary(const Dictionary& dictionary, bool quartzCompositionsAvailable);

private:
    int m_animationType = QMItemTypeNone;
    int m_track = 0;
    int m_layer = 0;
    std::unique_ptr<QMBehavior> m_behavior;
    NotificationCenter* m_notificationCenter = nullptr;
    QRectF m_frame;
    bool m_locked = false;
    int m_additionalDisplays = 0;
    QStringList m_conflictRanges;
    QString m_iPhotoAlbumName;
    QStringList m_mediaFilenames;
    int m_lightNumber = 0;
    int m_numberOfDemoPhotos = 0;
    bool m_loadError = false;
    QString m_borderTitle;
};

// Rectangle texts of the file form, "{{x, y}, {width, height}}"; missing numbers read as 0.
QString QMStringFromRect(const QRectF& rect);
QRectF QMRectFromString(const QString& text);
