#pragma once
// Draws one scene object for the scene view: a square, a cube or a sphere carrying its texture
// (and frame) on up to three units, and both shapes while a shape change runs. The sphere is kept
// as a display list in the object's sphere cache, rebuilt only when its texture window or unit
// count changes.
#include <GL/gl.h>

class QMOpenGLObject;
class QMOpenGLView;
class QMTexture;
struct QMOpenGLGlobals;
struct QMSphereCache;

class QMObjectDrawing {
public:
    QMObjectDrawing(QMOpenGLObject& object, QMOpenGLGlobals& globals);

    // The whole object: nothing (not one OpenGL call) when hidden or without a texture.
    static void drawOpenGLInOpenGLView(QMOpenGLObject& object, const QMOpenGLView& view);
    // Whether the object, drawn now, would lay down one flat quad whose every fragment has alpha
    // exactly 1 (a still picture without alpha, fully opaque, no frame, no composition), or
    // nothing at all. Blending such fragments over anything leaves the fragment itself.
    static bool drawsOpaqueSquareOrNothing(const QMOpenGLObject& object, const QMOpenGLView& view);
    // Whether the object, drawn now, lays down its whole square opaquely, so that nothing behind
    // it shows: not hidden or veiled, nor drawn in part (a wipe) or shifted (a push).
    static bool coversItsWholeSquare(const QMOpenGLObject& object, const QMOpenGLView& view);
    void draw(bool moviePlaybackDisabled, bool quartzCompositionDisabled);

    void drawSquare(float sx, float sy, float sz, float w, float h, bool flipped);
    // The vertices of the drawn part of a square's face (within glBegin), shifted content included.
    void drawSquarePart(float w, float h) const;
    void drawCube(float sx, float sy, float depth, float w, float h, bool flipped);
    void drawSphere(float sx, float sy, float sz, float w, float h, float x0, float y0, bool flipped);
    // Replays the sphere list when its parameters are unchanged; otherwise compiles it anew.
    void createSphere(float w, float h, float x0, float y0, bool flipped);

    // The corner's texture coordinate on every unit in use.
    void QM_GLTEXCOORD2F_UL_P(float w, float h) const;
    void QM_GLTEXCOORD2F_LL_P(float w, float h) const;
    void QM_GLTEXCOORD2F_LR_P(float w, float h) const;
    void QM_GLTEXCOORD2F_UR_P(float w, float h) const;

    // Deletes the object's sphere list (when it has one); the track model's owner calls it
    // before an object goes, with the shared context current.
    static void releaseSphereCache(QMSphereCache& cache);

private:
    void texCoord(float s, float t) const;
    bool flipped() const;
    int units() const;

    QMOpenGLObject& m_object;
    QMOpenGLGlobals& m_globals;
    QMTexture* m_texture;
};
