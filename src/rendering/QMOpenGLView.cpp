/*
 * Keeps the state of a scene view (camera, lights, clear colour, switches and object lists) and
 * turns it into frames with fixed-function OpenGL. Many setters end in setNeedsDisplay, which
 * marks this view and makes its second and third views draw at once; display clears the mark and
 * runs drawRect. A frame sets the matrices from the camera, draws the helpers, sorts the objects
 * by depth and hands them to drawObjects, which culls them and passes the rest to QMObjectDrawing.
 * The sorted list and the culling results share their indices, and wasCulled relies on that after
 * the frame. Drawing needs a current OpenGL context.
 */
#include "rendering/QMOpenGLView.h"

#include "animation/QMOpenGLObject.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMObjectDrawing.h"
#include "rendering/QMTexture.h"
#include "rendering/QMTextureResidency.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {
const QString kClearColorDidChange = QStringLiteral("QMClearColorPreferencesDidChange");
} // namespace

// Services, notification centre and settings may be null; the shared ones take their place. The
// centre and settings are kept as references when passed in, so they must outlive the view.
QMOpenGLView::QMOpenGLView(
    QMOpenGLGlobals& globals, GLServices* services, NotificationCenter* center, const Settings* settings)
    : m_globals(globals)
    , m_services(services ? services : globals.glServices.get())
    , m_center(center ? *center : NotificationCenter::defaultCenter())
    , m_settings(settings ? *settings : Settings::standardSettings())
{
    m_sortKeys.reserve(64);
    m_sortedObjects.reserve(64);
    resetCamera();
    resetLightAtIndex(1);
    readClearColorFromPreferences();
    // The callback captures this, which is why the destructor has to remove the observer.
    m_center.addObserver(this, kClearColorDidChange, nullptr,
        [this](const Notification&) { clearColorDidChangeInPreferences(); });
}

QMOpenGLView::~QMOpenGLView()
{
    m_center.removeObserver(this);
    // Needs the context that owns the list to be current.
    if (m_indicatorSphereCache != 0 && glIsList(m_indicatorSphereCache))
        glDeleteLists(m_indicatorSphereCache, 1);
}

QSize QMOpenGLView::viewportSize() const
{
    if (m_runsFullScreen)
        return m_mainScreenSize;
    // Rounds the width down to a multiple of 8: 1023 becomes 127 * 8 = 1016, and less than 8
    // becomes 0. Full screen uses the screen's size unrounded.
    const double width = std::floor(m_bounds.width() * 0.125) * 8;
    return QSize(int(width), int(m_bounds.height()));
}

// --- Camera and lights ---

void QMOpenGLView::setCamera(const QMCameraType& camera)
{
    m_state.camera = camera;
    // In full screen no redraw is requested here, but the dragging delegate is told about the
    // camera in both modes.
    if (!m_runsFullScreen)
        setNeedsDisplay(true);
    if (m_draggingDelegate)
        m_draggingDelegate->takeCameraValueFrom(*this);
}

QMCameraType QMOpenGLView::resetCamera()
{
    setCamera(QMDefaultCamera);
    return QMDefaultCamera;
}

void QMOpenGLView::setSceneState(const QMSceneState& state)
{
    // Replaces camera, lights, angle and aspect ratio in one go. Unlike setCamera, it does not
    // notify the dragging delegate.
    m_state = state;
    setNeedsDisplay(true);
}

void QMOpenGLView::setLight(const QMLightType& light, int index)
{
    // An index out of range is ignored, and no redraw is requested for a valid one.
    if (QMSceneState::isLightIndex(index))
        m_state.light(index) = light;
}

QMLightType QMOpenGLView::lightAtIndex(int index) const
{
    // Reading is more lenient than writing: a bad index yields light 1.
    return m_state.light(QMSceneState::isLightIndex(index) ? index : 1);
}

void QMOpenGLView::resetLightAtIndex(int index)
{
    if (!QMSceneState::isLightIndex(index))
        return;
    QMLightType& light = m_state.light(index);
    light.enabled = 0;
    light.red = light.green = light.blue = 1.0f;
}

void QMOpenGLView::setPerspectiveAngle(float value)
{
    m_state.perspectiveAngle = value;
    setNeedsDisplay(true);
}

// --- Scene ---

void QMOpenGLView::setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays)
{
    // assign keeps the capacity, so a new frame's lists cost no allocation.
    m_openGLObjectsArrays.assign(arrays.begin(), arrays.end());
    // In full screen the lists are stored but neither passed on nor marked for redraw. Only
    // pointers are stored, so the lists must stay alive as long as the view may draw them.
    if (m_runsFullScreen)
        return;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->setOpenGLObjectsArrays(arrays);
    }
    if (windowIsVisible())
        setNeedsDisplay(true);
}

const std::vector<QMOpenGLObject*>& QMOpenGLView::sortedByCameraDistanceObjectsInArrays(
    const std::vector<const QMOpenGLObjectList*>& arrays)
{
    // The depth is read once per object into a key, so the sort compares plain floats. Null lists
    // and objects are dropped here, which lets the drawing code dereference every entry.
    m_sortKeys.clear();
    for (const QMOpenGLObjectList* list : arrays) {
        if (!list)
            continue;
        for (QMOpenGLObject* object : *list) {
            if (!object)
                continue;
            float position[3];
            object->getRotatedPosition(position);
            m_sortKeys.emplace_back(position[2], object);
        }
    }
    // The unrotated camera looks along -z: the smallest z is the farthest.
    std::sort(
        m_sortKeys.begin(), m_sortKeys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_sortedObjects.clear();
    for (const auto& key : m_sortKeys)
        m_sortedObjects.push_back(key.second);
    // Refers to a member that the next call overwrites. Depths of 2, -5 and -1 come back as -5,
    // -1, 2.
    return m_sortedObjects;
}

// --- Flags ---

void QMOpenGLView::setDrawDisabled(bool disabled)
{
    m_drawDisabled = disabled;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->setDrawDisabled(disabled);
    }
}

void QMOpenGLView::setDrawCoordSystem(bool draw)
{
    m_drawCoordSystemFlag = draw;
    setNeedsDisplay(true);
}

void QMOpenGLView::setExportMovieAspectRatio(float ratio)
{
    // Zero and negative ratios are ignored and the previous one stays.
    if (ratio > 0)
        m_state.aspectRatio = ratio;
}

void QMOpenGLView::enableMoviePlayback(bool enabled)
{
    m_moviePlaybackDisabled = !enabled;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->enableMoviePlayback(enabled);
    }
    // Comes after the loop, because it makes the other views draw at once and they need the new
    // switch by then.
    setNeedsDisplay(true);
}

void QMOpenGLView::enableQuartzComposition(bool enabled)
{
    m_quartzCompositionDisabled = !enabled;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->enableQuartzComposition(enabled);
    }
    setNeedsDisplay(true);
}

void QMOpenGLView::setSelectedItemIndicator(const QMSelectedItemIdicatorType& indicator)
{
    m_selectedItemIndicator.x = indicator.x;
    m_selectedItemIndicator.y = indicator.y;
    m_selectedItemIndicator.z = indicator.z;
    // Switched on here whatever the argument says; only its coordinates are copied.
    m_selectedItemIndicator.enabled = 1;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->setSelectedItemIndicator(indicator);
    }
}

void QMOpenGLView::clearSelectedItemIndicator()
{
    m_selectedItemIndicator.enabled = 0;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->clearSelectedItemIndicator();
    }
}

void QMOpenGLView::readClearColorFromPreferences()
{
    const Settings& settings = m_settings;
    m_clearColorRed = settings.floatForKey(QStringLiteral("ClearColorRed"));
    m_clearColorGreen = settings.floatForKey(QStringLiteral("ClearColorGreen"));
    m_clearColorBlue = settings.floatForKey(QStringLiteral("ClearColorBlue"));
}

void QMOpenGLView::clearColorDidChangeInPreferences()
{
    readClearColorFromPreferences();
    setNeedsDisplay(true);
}

QColor QMOpenGLView::clearColor() const
{
    return QColor::fromRgbF(m_clearColorRed, m_clearColorGreen, m_clearColorBlue, 0.0f);
}

// --- Redraws ---

void QMOpenGLView::setNeedsDisplay(bool flag)
{
    // This view is merely marked, while the second and third views draw before the call returns.
    // Callers must therefore have finished changing state that those views share.
    m_needsDisplay = flag;
    if (!flag)
        return;
    for (QMOpenGLView* view : { m_secondOpenGLView, m_thirdOpenGLView }) {
        if (view)
            view->display();
    }
}

void QMOpenGLView::display()
{
    // Cleared before drawing, so a request made during the frame is kept.
    m_needsDisplay = false;
    drawRect();
}

void QMOpenGLView::flushBuffer()
{
    glFlush();
}

// --- One frame ---

void QMOpenGLView::drawRect()
{
    // display has already cleared the mark by now, so a view that is enabled again needs a new
    // request to be drawn.
    if (m_drawDisabled)
        return;
    // The pictures this frame binds are marked, and those after them decoded ahead.
    struct FrameOfPictures {
        // Tying the end to the destructor closes the frame on every way out of drawRect, after the
        // flush and the memory update below.
        explicit FrameOfPictures(bool proxies) { QMTextureResidency::shared().beginFrame(proxies); }
        ~FrameOfPictures() { QMTextureResidency::shared().endFrame(); }
        FrameOfPictures(const FrameOfPictures&) = delete;
        FrameOfPictures& operator=(const FrameOfPictures&) = delete;
    } const frameOfPictures(m_mayShowProxies);

    // Counted afresh each frame; objects that are culled add their share through
    // countTextureMemory in drawObjects.
    m_globals.QM_USED_OPENGL_MEMORY.textureMemory = 0;
    m_globals.QM_USED_OPENGL_MEMORY.pixelBufferMemory = 0;

    const QSize viewport = viewportSize();
    const int width = viewport.width();
    const int height = viewport.height();
    glViewport(0, 0, width, height);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE_ARB);
    glClearColor(m_clearColorRed, m_clearColorGreen, m_clearColorBlue, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A view without height would otherwise divide by zero.
    const double aspect = height > 0 ? double(width) / double(height) : 1.0;
    const QMCameraType& camera = m_state.camera;
    gluPerspective(m_state.perspectiveAngle, aspect, 1.0, 1000.0);
    // The target shares the camera's x and y, so the view runs straight along -z. It is part of
    // the projection matrix, which leaves the model-view matrix with the scene's rotation alone.
    gluLookAt(camera.x, camera.y, camera.z, camera.x, camera.y, -1000.0, 0.0, 0.1, 0.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turns the whole scene about the origin, first about z, then y, then x.
    glRotatef(camera.ax, 1, 0, 0);
    glRotatef(camera.ay, 0, 1, 0);
    glRotatef(camera.az, 0, 0, 1);

    if (m_selectedItemIndicator.enabled)
        drawSelectedItemIndicator();
    if (m_drawCoordSystemFlag) {
        drawCoordSystem(5.0f);
        drawSupportBoxWithSize(5.0f);
    }
    if (m_additionalDisplaySource) {
        const int count = m_additionalDisplaySource->boundingBoxesCount();
        for (int i = 0; i < count; ++i) {
            bool selected = false;
            const QMContainerBoundingBox box = m_additionalDisplaySource->boundingBoxAtIndex(i, selected);
            drawBoundingBox(box, selected);
        }
    }

    glDisable(GL_LIGHTING);
    setUpLights();

    if (!m_openGLObjectsArrays.empty()) {
        const std::vector<QMOpenGLObject*>& sorted
            = sortedByCameraDistanceObjectsInArrays(m_openGLObjectsArrays);
        if (!sorted.empty())
            drawObjects(sorted, width, height);
    }

    // Lighting is ended here so that the aspect ratio indicators are drawn with plain colours.
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);

    if (m_drawAspectRatioIndicators)
        drawAspectRatioIndicators();

    flushBuffer();
    updateOpenGLMemoryInfo();
}

void QMOpenGLView::drawObjects(const std::vector<QMOpenGLObject*>& sorted, int width, int height)
{
    // Reset first, so that wasCulled answers false when culling is off.
    m_lastCulledCount = 0;
    if (m_cullingEnabled) {
        double projection[16];
        double modelView[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        // Projection times model-view, with both stored column by column as OpenGL returns them:
        // the element at row r, column c is at c * 4 + r. The product takes a scene point to clip
        // space in one step.
        double clip[16];
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += projection[k * 4 + row] * modelView[column * 4 + k];
                clip[column * 4 + row] = sum;
            }
        }
        m_culling.cull(sorted, clip, width, height, *this);
        m_lastCulledCount = m_culling.culledCount();
    }
    // The index must be the object's place in the sorted list, also when the list is walked
    // backwards, because the culling results are looked up by it.
    auto drawOne = [this](QMOpenGLObject& object, size_t index) {
        if (!m_cullingEnabled || m_culling.isDrawn(index)) {
            QMObjectDrawing::drawOpenGLInOpenGLView(object, *this);
        } else if (const auto* texture = dynamic_cast<const QMTexture*>(object.texture())) {
            // Left out of this frame, its picture still takes its memory.
            texture->countTextureMemory(m_globals);
        }
    };

    glPushMatrix();
    // One object that needs blending sends the whole frame down the far-to-near path. Culled
    // objects are tested as well.
    const bool opaque = std::all_of(sorted.begin(), sorted.end(), [this](const QMOpenGLObject* object) {
        return QMObjectDrawing::drawsOpaqueSquareOrNothing(*object, *this);
    });
    if (opaque) {
        // Every fragment is opaque, so blending would only copy it: the nearest fragment
        // of each pixel makes the picture. Drawn near to far, hidden fragments fail the
        // depth test before they are textured; with "less or equal" a tie goes to the
        // later drawn, which is the one the far-to-near order with "less" keeps.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        // Counts down without an unsigned wrap: for three objects i is 2, 1, 0, and the test then
        // fails at 0.
        for (size_t i = sorted.size(); i-- > 0;)
            drawOne(*sorted[i], i);
        // The blended path and the next frame's helpers set no depth function of their own and
        // rely on this one.
        glDepthFunc(GL_LESS);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (size_t i = 0; i < sorted.size(); ++i) {
            // Transparent objects must not hide what is drawn after them.
            glDepthMask(sorted[i]->alpha() == 1.0f ? GL_TRUE : GL_FALSE);
            drawOne(*sorted[i], i);
        }
        // glClear obeys the depth mask, so leaving it off would keep the old depths in the next
        // frame.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glPopMatrix();
}

bool QMOpenGLView::wasCulled(const QMOpenGLObject* object) const
{
    if (m_lastCulledCount == 0)
        return false;
    // Finds the object's index in the last sort by comparing pointers, without dereferencing the
    // argument. An object that was not in that frame counts as not culled.
    const auto at = std::find(m_sortedObjects.begin(), m_sortedObjects.end(), object);
    return at != m_sortedObjects.end() && !m_culling.isDrawn(size_t(at - m_sortedObjects.begin()));
}

GLOffscreenTarget* QMOpenGLView::offscreenTarget(int width, int height)
{
    if (!m_services)
        return nullptr;
    if (m_offscreenTarget && m_offscreenTarget->width() == width && m_offscreenTarget->height() == height)
        return m_offscreenTarget.get();
    // Released before the new one is created, so two targets do not take up memory at the same
    // time. The view owns the target, and a pointer returned earlier ends here.
    m_offscreenTarget.reset();
    m_offscreenTarget = m_services->createOffscreenTarget(width, height);
    return m_offscreenTarget.get();
}
