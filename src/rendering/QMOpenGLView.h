#pragma once
// The 3-D scene view: draws every track's objects for the current time, far to near, through one
// camera and up to four lights, with the editing aids, into whatever framebuffer is bound. It
// knows no widget: the desktop widget calls drawRect from its paint handler, export and the
// command line draw off-screen (qmRenderFrameToImage).
#include "rendering/QMFrameCapture.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMSceneCulling.h"
#include "show/QMContainerBoundingBox.h"
#include "show/QMSceneView.h"

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class AlertPresenter;
class GLOffscreenTarget;
class NotificationCenter;
class Settings;
class GLServices;
class QMOpenGLObject;
class QMOpenGLView;

// The document window's side of the view: camera changes and drags handed over.
class QMOpenGLViewDelegate {
public:
    virtual ~QMOpenGLViewDelegate() = default;
    virtual void takeCameraValueFrom(QMOpenGLView& view) = 0;
    virtual void beginDragging(QMOpenGLView& view) = 0;
};

// Whoever supplies the container boxes (the timeline controller).
class QMBoundingBoxSource {
public:
    virtual ~QMBoundingBoxSource() = default;
    virtual int boundingBoxesCount() const = 0;
    virtual QMContainerBoundingBox boundingBoxAtIndex(int index, bool& isSelected) const = 0;
};

// The small button that shows the memory total.
class QMMemoryInfoButton {
public:
    virtual ~QMMemoryInfoButton() = default;
    virtual void setMemoryTitle(const QString& title, const QColor& colour) = 0;
};

class QMOpenGLView : public QMSceneView {
public:
    // initWithFrame: default camera, light 1 reset, perspective 45, axes on, clear colour from
    // the defaults. services is the share group for off-screen drawing (the globals' when none);
    // the clear colour comes from the owner's settings and follows its center's change note
    // (the process's when none).
    explicit QMOpenGLView(QMOpenGLGlobals& globals = qmOpenGLGlobals(), GLServices* services = nullptr,
        NotificationCenter* center = nullptr, const Settings* settings = nullptr);
    ~QMOpenGLView() override;
    QMOpenGLView(const QMOpenGLView&) = delete;
    QMOpenGLView& operator=(const QMOpenGLView&) = delete;

    QMOpenGLGlobals& globals() const { return m_globals; }
    GLServices* glServices() const { return m_services; }

    void setBounds(const QSizeF& size) { m_bounds = size; }
    QSizeF bounds() const { return m_bounds; }
    // The main screen's frame, used for the viewport in full screen.
    void setMainScreenSize(const QSize& size) { m_mainScreenSize = size; }
    // The viewport of the next frame: width rounded down to a multiple of 8, or the main screen.
    QSize viewportSize() const;

    // --- Camera and lights ---
    QMCameraType defaultCamera() const override { return QMDefaultCamera; }
    QMCameraType currentCamera() const override { return m_state.camera; }
    QMCameraType camera() const { return m_state.camera; }
    void setCamera(const QMCameraType& camera) override;
    QMCameraType resetCamera() override;
    void setLight(const QMLightType& light, int index) override; // index 1 to 4, others ignored
    QMLightType lightAtIndex(int index) const; // outside 1 to 4: light 1
    void resetLightAtIndex(int index) override;
    float perspectiveAngle() const { return m_state.perspectiveAngle; }
    void setPerspectiveAngle(float value);
    QMSceneState sceneState() const override { return m_state; }
    // Camera, lights, projection and aspect at once; a redraw is due, no delegate is told.
    void setSceneState(const QMSceneState& state) override;

    // --- Scene ---
    void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays) override;
    const std::vector<const QMOpenGLObjectList*>& openGLObjectsArrays() const
    {
        return m_openGLObjectsArrays;
    }
    // All objects, far to near by the z of their world position; the array is the view's own,
    // reused from frame to frame.
    const std::vector<QMOpenGLObject*>& sortedByCameraDistanceObjectsInArrays(
        const std::vector<const QMOpenGLObjectList*>& arrays);
    void setAdditionalDisplaySource(const QMBoundingBoxSource* source) { m_additionalDisplaySource = source; }

    // --- Flags ---
    void setDrawDisabled(bool disabled);
    bool isDrawDisabled() const { return m_drawDisabled; }
    void setDrawCoordSystem(bool draw);
    bool isDrawCoordSystem() const { return m_drawCoordSystemFlag; }
    void setDrawAspectRatioIndicators(bool draw) { m_drawAspectRatioIndicators = draw; }
    bool isDrawAspectRatioIndicators() const { return m_drawAspectRatioIndicators; }
    void setExportMovieAspectRatio(float ratio);
    float exportMovieAspectRatio() const { return m_state.aspectRatio; }
    void setRunsFullScreen(bool fullScreen) { m_runsFullScreen = fullScreen; }
    bool runsFullScreen() const { return m_runsFullScreen; }
    void setMoviePlaybackDisabled(bool disabled) { m_moviePlaybackDisabled = disabled; }
    bool isMoviePlaybackDisabled() const { return m_moviePlaybackDisabled; }
    void setQuartzCompositionDisabled(bool disabled) { m_quartzCompositionDisabled = disabled; }
    bool isQuartzCompositionDisabled() const { return m_quartzCompositionDisabled; }
    // Also for the secondary views; redraws.
    void enableMoviePlayback(bool enabled);
    void enableQuartzComposition(bool enabled);

    void setSelectedItemIndicator(const QMSelectedItemIdicatorType& indicator); // always enables
    void clearSelectedItemIndicator();
    const QMSelectedItemIdicatorType& selectedItemIndicator() const { return m_selectedItemIndicator; }

    // Secondary views mirror this view's scene; not owned.
    void setSecondOpenGLView(QMOpenGLView* view) { m_secondOpenGLView = view; }
    void setThirdOpenGLView(QMOpenGLView* view) { m_thirdOpenGLView = view; }
    QMOpenGLView* secondOpenGLView() const { return m_secondOpenGLView; }
    QMOpenGLView* thirdOpenGLView() const { return m_thirdOpenGLView; }

    void readClearColorFromPreferences();
    void clearColorDidChangeInPreferences();
    QColor clearColor() const;

    // --- Redraws ---
    // Marks the view; when set, the secondary views are drawn at once. A widget schedules its
    // paint here.
    virtual void setNeedsDisplay(bool flag);
    bool needsDisplay() const { return m_needsDisplay; }
    void clearNeedsDisplay() { m_needsDisplay = false; }
    // Draws now; a widget shows the frame, off-screen views draw into the bound framebuffer.
    virtual void display();
    // Ends the frame: a swap for a window, a flush off-screen.
    virtual void flushBuffer();
    // Whether a window shows this view (new scenes redraw only then).
    virtual bool windowIsVisible() const { return false; }

    // One frame into the bound framebuffer.
    void drawRect();
    // Leaves out objects that cannot change the picture (on by default; the picture is the same
    // either way, which tests compare).
    void setCullingEnabled(bool enabled) { m_cullingEnabled = enabled; }
    // A window playing may show a picture's proxy while the picture is read again; export and
    // frames for files wait for the whole picture (the default).
    void setMayShowProxies(bool may) { m_mayShowProxies = may; }
    bool mayShowProxies() const { return m_mayShowProxies; }
    bool isCullingEnabled() const { return m_cullingEnabled; }
    // Objects left out of the last frame drawn.
    int lastCulledCount() const { return m_lastCulledCount; }
    // Whether the object was among them.
    bool wasCulled(const QMOpenGLObject* object) const;

    // --- Editing aids ---
    void drawCoordSystem(float size);
    void drawSupportBoxWithSize(float size);
    void drawSelectedItemIndicator();
    void drawBoundingBox(const QMContainerBoundingBox& box, bool isSelected);
    void drawAspectRatioIndicators();

    // --- Camera control ---
    // The secondary views' zoom sliders move the camera: x as given, y and z negated.
    void setZoomX(float value);
    void setZoomY(float value);
    void setZoomZ(float value);
    void takeCameraZFloatValueFrom(float value);
    void setDraggingDelegate(QMOpenGLViewDelegate* delegate) { m_draggingDelegate = delegate; }
    void setForwardDragsToDelegate(bool forward) { m_forwardDragsToDelegate = forward; }
    // Mouse positions in view coordinates, y growing upwards; option is the Alt key here.
    void mouseDown(const QPointF& location, int clickCount);
    void mouseDragged(const QPointF& location, int clickCount, bool shift, bool option);

    // --- Capture (from the bound framebuffer) ---
    const QImage& getBitmapImage();
    const QImage& getBitmapImageWithBackground();
    QImage getFlippedBitmapImageWithBackground(bool withBackground);
    const QImage& image() const { return m_capture.image(); }
    // The upright image to print, with background when "PrintBackground" is set.
    QImage printOpenGLView();

    // --- Memory estimate ---
    void setOpenGLMemoryInfoButton(QMMemoryInfoButton* button) { m_openGLMemoryInfoButton = button; }
    void updateOpenGLMemoryInfo();
    // The details text of the memory panel.
    QString openGLMemoryDetails() const;
    void showOpenGLMemoryDetails(AlertPresenter& alerts) const;
    // The title colour for a total against the memory available for textures.
    static QColor memoryTitleColour(uint32_t total, int32_t textureMemory);

    // The view's reused off-screen target of that size (made on first use); nullptr without a
    // share group.
    GLOffscreenTarget* offscreenTarget(int width, int height);

private:
    void setUpLights();
    void drawObjects(const std::vector<QMOpenGLObject*>& sorted, int width, int height);

    QMOpenGLGlobals& m_globals;
    GLServices* m_services;
    NotificationCenter& m_center;
    const Settings& m_settings;
    QSizeF m_bounds { 0, 0 };
    QSize m_mainScreenSize { 0, 0 };

    const QMBoundingBoxSource* m_additionalDisplaySource = nullptr;
    bool m_drawDisabled = false;
    bool m_moviePlaybackDisabled = false;
    bool m_quartzCompositionDisabled = false;
    QMSceneState m_state;
    bool m_drawCoordSystemFlag = true;
    bool m_drawNormFlag = true;
    std::vector<const QMOpenGLObjectList*> m_openGLObjectsArrays;
    bool m_forwardDragsToDelegate = false;
    QMOpenGLViewDelegate* m_draggingDelegate = nullptr;
    QMFrameCapture m_capture;
    QMOpenGLView* m_secondOpenGLView = nullptr;
    QMOpenGLView* m_thirdOpenGLView = nullptr;
    QMCameraType m_dragStartCamera = QMDefaultCamera;
    QPointF m_lastDragMouseLoc;
    bool m_drawAspectRatioIndicators = false;
    float m_clearColorRed = 0;
    float m_clearColorGreen = 0;
    float m_clearColorBlue = 0;
    QMSelectedItemIdicatorType m_selectedItemIndicator = {};
    unsigned m_indicatorSphereCache = 0;
    bool m_runsFullScreen = false;
    QMMemoryInfoButton* m_openGLMemoryInfoButton = nullptr;

    bool m_needsDisplay = false;
    // Reused each frame so that sorting allocates nothing once warmed up.
    std::vector<std::pair<float, QMOpenGLObject*>> m_sortKeys;
    std::vector<QMOpenGLObject*> m_sortedObjects;
    std::unique_ptr<GLOffscreenTarget> m_offscreenTarget;
    QMSceneCulling m_culling;
    bool m_cullingEnabled = true;
    bool m_mayShowProxies = false;
    int m_lastCulledCount = 0;
};

// Draws the view's current scene off-screen at width x height and returns the upright picture
// (with the background colour unless withBackground is false); the view's bounds become that
// size. False when no share group or target is available.
bool qmRenderFrameToImage(QMOpenGLView& view, int width, int height, QImage& out, bool withBackground = true);
