// glFogCoordf is exported by libGL like the multitexture calls used here.
#define GL_GLEXT_PROTOTYPES 1
#include "rendering/QMObjectDrawing.h"

#include "animation/QMOpenGLObject.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTexture.h"
#include "rendering/QMTitleDrawing.h"

#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

float length(const QMVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

QMVector minus(const QMVector& a, const QMVector& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

// Exact comparison is enough: a window that is off by the smallest amount just takes the general
// path through the texture matrix in draw.
bool showsWholePicture(const QMTextureWindowType& t)
{
    return t.x == 0 && t.y == 0 && t.width == 1 && t.height == 1;
}

// Unlike the window tested above, which picks the region of the picture, the part values limit the
// area of the face that is drawn, and the shift slides the picture across a face that stays put.
bool drawsWholeFace(const QMTextureWindowType& t)
{
    return t.partX == 0 && t.partY == 0 && t.partWidth == 1 && t.partHeight == 1 && t.shiftX == 0
        && t.shiftY == 0;
}

// Point (u, v) of the face spanned by the corners: lower left, upper left, upper right, lower right.
QMVector facePoint(
    const QMVector& ll, const QMVector& ul, const QMVector& ur, const QMVector& lr, float u, float v)
{
    // Bilinear weights that add up to 1, with v = 0 on the upper edge. For u = 0.25, v = 0 they
    // are a = 0.75, b = 0.25, c = d = 0, a point a quarter of the way from upper left to upper
    // right.
    const float a = (1 - u) * (1 - v);
    const float b = u * (1 - v);
    const float c = u * v;
    const float d = (1 - u) * v;
    return { a * ul.x + b * ur.x + c * lr.x + d * ll.x, a * ul.y + b * ur.y + c * lr.y + d * ll.y,
        a * ul.z + b * ur.z + c * lr.z + d * ll.z };
}

} // namespace

// The cast leaves m_texture null when the object has no texture or one of another class. draw
// returns early then; drawSphere uses the pointer unchecked, so a direct caller must make sure of
// it.
QMObjectDrawing::QMObjectDrawing(QMOpenGLObject& object, QMOpenGLGlobals& globals)
    : m_object(object)
    , m_globals(globals)
    , m_texture(dynamic_cast<QMTexture*>(object.texture()))
{
}

void QMObjectDrawing::drawOpenGLInOpenGLView(QMOpenGLObject& object, const QMOpenGLView& view)
{
    QMObjectDrawing drawing(object, view.globals());
    drawing.draw(view.isMoviePlaybackDisabled(), view.isQuartzCompositionDisabled());
}

// Must agree with what draw does: the view drops blending for the whole frame when this holds for
// all of its objects, so a new effect in draw that lets the background through has to be refused
// here too.
bool QMObjectDrawing::drawsOpaqueSquareOrNothing(const QMOpenGLObject& object, const QMOpenGLView& view)
{
    const QMOpenGLObjectDataType& data = object.objectData();
    const auto* texture = dynamic_cast<const QMTexture*>(object.texture());
    if (data.hidden || !texture)
        return true;
    if (data.textureWindow.veiled)
        return true;
    if ((data.titleText || data.captionText) && !data.hidden)
        return false; // the title's letters are blended over the picture
    // A square turning into a sphere or cube is refused, because draw then lays down a second
    // shape or more faces than one quad.
    const bool square = data.type == QMObjectTypeSquare
        && (data.transitionType == 0 || data.transitionType == QMObjectTypeSquare);
    const QMTextureDateType& textureData = data.textureData;
    // The frame needs a second texture unit, so with a single unit a border title does not count
    // against the object.
    const bool frame = textureData.borderTitle && view.globals().QM_OPENGL_EXTENSIONS.textureUnits > 1;
    const bool composition
        = textureData.quartzRenderers[0] && !view.isQuartzCompositionDisabled() && QMTexture::compositor();
    return square && data.alpha == 1.0f && texture->mediaType() == 0 && !texture->hasAlpha() && !frame
        && !composition;
}

// The opaque test alone is not enough, since it also holds for objects that draw nothing. Hidden,
// veiled and textureless objects are therefore excluded first. The picture's window needs no test:
// panning changes what the square shows, not the area it covers.
bool QMObjectDrawing::coversItsWholeSquare(const QMOpenGLObject& object, const QMOpenGLView& view)
{
    const QMOpenGLObjectDataType& data = object.objectData();
    return !data.hidden && !data.textureWindow.veiled && object.texture()
        && drawsWholeFace(data.textureWindow) && drawsOpaqueSquareOrNothing(object, view);
}

bool QMObjectDrawing::flipped() const
{
    return m_object.objectData().textureData.flipped != 0;
}

int QMObjectDrawing::units() const
{
    return m_object.objectData().textureData.numMultiTextures;
}

// Binding comes first, because the picture's size and the number of units are read after it. Then
// the per-object state (texture matrix, fog) is set, the shapes for the type and transition are
// drawn, and the state is put back so that the next object starts clean.
void QMObjectDrawing::draw(bool moviePlaybackDisabled, bool quartzCompositionDisabled)
{
    QMOpenGLObjectDataType& data = m_object.objectData();
    if (data.hidden || data.textureWindow.veiled || !m_texture)
        return;
    QMTextureDateType& textureData = data.textureData;
    // Stored before the bind, which receives this record and so sees the current playback switches
    // and alpha.
    textureData.moviePlaybackDisabled = moviePlaybackDisabled;
    textureData.quartzCompositionDisabled = quartzCompositionDisabled;
    textureData.alpha = data.alpha;
    m_texture->bindTextureForData(textureData, m_globals);

    const GLenum target = m_globals.QM_TEXTURE_TARGET;
    glEnable(target);
    float w = 1;
    float h = 1;
    float hw = 0.5f;
    float hh = 0.5f;
    if (m_globals.QM_OPENGL_EXTENSIONS.rectangleTextures) {
        // Rectangle textures address texels.
        // Those of the proxy while one stands in for the picture.
        w = float(m_texture->boundWidth());
        h = float(m_texture->boundHeight());
        // Integer halves: a width of 101 gives 50. They are the centre around which the sphere's
        // texture region grows or shrinks during a change between square and sphere.
        hw = float(m_texture->boundWidth() / 2);
        hh = float(m_texture->boundHeight() / 2);
    }
    const bool flip = flipped();
    const QMTextureWindowType& window = data.textureWindow;
    const bool wholePicture = showsWholePicture(window);
    if (!wholePicture) {
        // The picture's window by the texture matrix of the picture's unit only, so every shape
        // (and a sphere's compiled list) pans without new coordinates, and a frame stays put.
        const float ty = flip ? 1 - window.y - window.height : window.y;
        // Each unit has its own texture matrix, so the picture's unit has to be selected before
        // the matrix is loaded.
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        // The scale is applied to a coordinate first and the translation second. With w = 1, x =
        // 0.25 and width = 0.5, the coordinates 0 to 1 become 0.25 to 0.75.
        glTranslatef(window.x * w, ty * h, 0);
        glScalef(window.width, window.height, 1);
        glMatrixMode(GL_MODELVIEW);
    }
    const bool washed = window.washAmount > 0;
    if (washed) {
        // Fog after the last texture unit blends the finished fragment towards the colour by the
        // fog coordinate, whatever units and frame are in use.
        const GLfloat colour[4] = { window.washRed, window.washGreen, window.washBlue, 1 };
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 0);
        glFogf(GL_FOG_END, 1);
        glFogfv(GL_FOG_COLOR, colour);
        glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
        // With start 0 and end 1, linear fog keeps 1 - coordinate of the fragment: 0.25 leaves
        // three quarters of the picture's colour. Fog changes colour but not alpha, so a washed
        // square still counts as opaque. The coordinate is current state outside the sphere's
        // display list, so a cached list is washed as well.
        glFogCoordf(std::min(window.washAmount, 1.0f));
    }
    const float p = data.transitionProgress;
    const float q = 1 - p;
    const int transition = data.transitionType;

    switch (data.type) {
    case QMObjectTypeSquare:
        if (transition == 0 || transition == QMObjectTypeSquare) {
            drawSquare(1, 1, 1, w, h, flip);
        } else if (transition == QMObjectTypeSphere) {
            // The square keeps its size until p = 0.75, then shrinks to 0.75 at p = 1, while the
            // sphere grows through it from nothing.
            const float s = p >= 0.75f ? 1.75f - p : 1.0f;
            drawSquare(s, s, s, w, h, flip);
            // The sphere shows a centred region as large as its own scale. At p = 0.5 with w = 1
            // that is 0.25 to 0.75. The region is part of the sphere's cache key, so its list is
            // compiled again whenever p changes.
            drawSphere(p, p, p, p * w, p * h, hw - p * w / 2, hh - p * h / 2, flip);
        } else if (transition == QMObjectTypeCube) {
            // Only the depth grows. At p = 0 the offset is zero and drawCube leaves just the front
            // face, which matches the plain square.
            drawCube(1, 1, p, w, h, flip);
        }
        break;
    case QMObjectTypeSphere:
        if (transition == 0 || transition == QMObjectTypeSphere) {
            drawSphere(1, 1, 1, w, h, 0, 0, flip);
        } else if (transition == QMObjectTypeSquare) {
            drawSphere(q, q, q, q * w, q * h, hw - q * w / 2, hh - q * h / 2, flip);
            // The square's shrinking run backwards: it starts at 0.75 and reaches full size at p =
            // 0.25, while the sphere shrinks away.
            const float s = p < 0.25f ? p + 0.75f : 1.0f;
            drawSquare(s, s, s, w, h, flip);
        } else if (transition == QMObjectTypeCube) {
            // The cube grows from the centre while the sphere stays at full size, so the sphere's
            // texture region is constant and its cached list can be replayed throughout.
            drawCube(p, p, p, w, h, flip);
            drawSphere(1, 1, 1, w, h, 0, 0, flip);
        }
        break;
    case QMObjectTypeCube:
        if (transition == 0 || transition == QMObjectTypeCube) {
            drawCube(1, 1, 1, w, h, flip);
        } else if (transition == QMObjectTypeSquare) {
            drawCube(1, 1, q, w, h, flip);
        } else if (transition == QMObjectTypeSphere) {
            drawCube(q, q, q, w, h, flip);
            drawSphere(1, 1, 1, w, h, 0, 0, flip);
        }
        break;
    default:
        break;
    }

    if (washed) {
        glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
        glDisable(GL_FOG);
    }
    // draw loads this matrix only for windowed pictures, so without the reset the next object
    // showing its whole picture would inherit this one's window.
    if (!wholePicture) {
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    // Texture targets are enabled per unit, so each is switched off on its own. Counting down
    // leaves unit 0 active for the title and the next object.
    if (units() > 2) {
        glActiveTexture(GL_TEXTURE2);
        glDisable(target);
    }
    if (units() > 1) {
        glActiveTexture(GL_TEXTURE1);
        glDisable(target);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(target);
    // Comes after the fog and texture units are switched off, so the wash set up above does not
    // reach the title.
    QMTitleDrawing::drawTitleOfObject(m_object);
    // No flush here: the frame flushes once when it is done, and a flush per object serialises
    // software rasterisers.
}

// The coordinates are current state that the next glVertex call picks up, so this must be called
// before the vertex it belongs to.
void QMObjectDrawing::texCoord(float s, float t) const
{
    glMultiTexCoord2f(GL_TEXTURE0, s, t);
    if (units() > 1)
        glMultiTexCoord2f(GL_TEXTURE1, s, t);
    if (units() > 2)
        glMultiTexCoord2f(GL_TEXTURE2, s, t);
}

// Unflipped textures hold their top row first (t = 0 at the top); flipped ones the bottom row.
void QMObjectDrawing::QM_GLTEXCOORD2F_UL_P(float w, float h) const
{
    flipped() ? texCoord(0, h) : texCoord(0, 0);
}
void QMObjectDrawing::QM_GLTEXCOORD2F_LL_P(float w, float h) const
{
    flipped() ? texCoord(0, 0) : texCoord(0, h);
}
void QMObjectDrawing::QM_GLTEXCOORD2F_LR_P(float w, float h) const
{
    flipped() ? texCoord(w, 0) : texCoord(w, h);
}
void QMObjectDrawing::QM_GLTEXCOORD2F_UR_P(float w, float h) const
{
    flipped() ? texCoord(w, h) : texCoord(w, 0);
}

void QMObjectDrawing::drawSquare(float sx, float sy, float sz, float w, float h, bool)
{
    const QMOpenGLObjectDataType& d = m_object.objectData();
    // OpenGL applies the last transform first: a corner is rotated about z, y and x, then scaled,
    // then moved to the position. The corners are thus relative to the object's centre, and the
    // scale of a shape change shrinks towards it.
    glPushMatrix();
    glTranslatef(d.position.x, d.position.y, d.position.z);
    glScalef(sx, sy, sz);
    glRotatef(d.angle.x, 1, 0, 0);
    glRotatef(d.angle.y, 0, 1, 0);
    glRotatef(d.angle.z, 0, 0, 1);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, d.alpha);
    glNormal3fv(d.rotatedFaceto.data());
    if (drawsWholeFace(d.textureWindow)) {
        QM_GLTEXCOORD2F_LL_P(w, h);
        glVertex3fv(d.b1.data());
        QM_GLTEXCOORD2F_LR_P(w, h);
        glVertex3fv(d.b4.data());
        QM_GLTEXCOORD2F_UR_P(w, h);
        glVertex3fv(d.b3.data());
        QM_GLTEXCOORD2F_UL_P(w, h);
        glVertex3fv(d.b2.data());
    } else {
        drawSquarePart(w, h);
    }
    glEnd();
    glPopMatrix();
}

void QMObjectDrawing::drawSquarePart(float w, float h) const
{
    const QMOpenGLObjectDataType& d = m_object.objectData();
    const QMTextureWindowType& t = d.textureWindow;
    // The lower bound of the second clamp is the first result, which keeps the range ordered.
    // partX = 0.75 with partWidth = 0.5 gives 0.75 to 1, and a negative width gives an empty quad
    // that draws nothing.
    const float u0 = std::clamp(t.partX, 0.0f, 1.0f);
    const float v0 = std::clamp(t.partY, 0.0f, 1.0f);
    const float u1 = std::clamp(t.partX + t.partWidth, u0, 1.0f);
    const float v1 = std::clamp(t.partY + t.partHeight, v0, 1.0f);
    // Lower left, lower right, upper right, upper left, as the whole face is drawn.
    const float corners[4][2] = { { u0, v1 }, { u1, v1 }, { u1, v0 }, { u0, v0 } };
    for (const auto& corner : corners) {
        const float s = corner[0] + t.shiftX;
        const float v = corner[1] + t.shiftY;
        // The shift moves the texture coordinates but not the vertices. It is added before the
        // flip, so the content slides the same way whichever row the texture stores first.
        texCoord(s * w, (flipped() ? 1 - v : v) * h);
        glVertex3fv(facePoint(d.b1, d.b2, d.b3, d.b4, corner[0], corner[1]).data());
    }
}

void QMObjectDrawing::drawCube(float sx, float sy, float depth, float w, float h, bool)
{
    const QMOpenGLObjectDataType& d = m_object.objectData();
    glPushMatrix();
    glTranslatef(d.position.x, d.position.y, d.position.z);
    glScalef(sx, sy, 1);
    glRotatef(d.angle.x, 1, 0, 0);
    glRotatef(d.angle.y, 0, 1, 0);
    glRotatef(d.angle.z, 0, 0, 1);

    QMVector n = d.rotatedFaceto;
    const float nl = length(n);
    // A zero normal is left as it is. The offset then becomes zero too, and only the front face is
    // drawn.
    if (nl > 0)
        n = { n.x / nl, n.y / nl, n.z / nl };
    // Half the cube's thickness, since the face is pushed out by it both ways. With depth factors
    // 0.5 and 1 and width factors of 1, k is 0.5 and the full cube is 1 thick.
    const float k = (d.adjustFactor.depth * d.userFactor.depth * 2 * 0.5f)
        * (d.adjustFactor.width * d.userFactor.width);
    const QMVector offset { k * depth * n.x, k * depth * n.y, k * depth * n.z };
    const QMVector* b[4] = { &d.b1, &d.b2, &d.b3, &d.b4 };
    QMVector F[4];
    QMVector K[4];
    // F holds the corners of the front face and K those of the back, both in the order lower left,
    // upper left, upper right, lower right.
    for (int i = 0; i < 4; ++i) {
        F[i] = { b[i]->x + offset.x, b[i]->y + offset.y, b[i]->z + offset.z };
        K[i] = { b[i]->x - offset.x, b[i]->y - offset.y, b[i]->z - offset.z };
    }
    auto face = [&](const QMVector& normal, const QMVector& ll, const QMVector& lr, const QMVector& ur,
                    const QMVector& ul) {
        glBegin(GL_QUADS);
        glColor4f(1, 1, 1, d.alpha);
        glNormal3fv(normal.data());
        QM_GLTEXCOORD2F_LL_P(w, h);
        glVertex3fv(ll.data());
        QM_GLTEXCOORD2F_LR_P(w, h);
        glVertex3fv(lr.data());
        QM_GLTEXCOORD2F_UR_P(w, h);
        glVertex3fv(ur.data());
        QM_GLTEXCOORD2F_UL_P(w, h);
        glVertex3fv(ul.data());
        glEnd();
    };
    // Without thickness the front and back would lie in the same plane and compete in the depth
    // test, so a flat cube is drawn as its front face alone.
    if (length(offset) > 0.001f) {
        const QMVector back { -d.rotatedFaceto.x, -d.rotatedFaceto.y, -d.rotatedFaceto.z };
        // Left and right corners are swapped here, so the picture reads the right way round when
        // seen from behind.
        face(back, K[3], K[0], K[1], K[2]);
        face(minus(d.b1, d.b4), K[0], F[0], F[1], K[1]);
        face(minus(d.b4, d.b1), F[3], K[3], K[2], F[2]);
        face(minus(d.b1, d.b2), K[0], K[3], F[3], F[0]);
        face(minus(d.b2, d.b1), F[1], F[2], K[2], K[1]);
    }
    // Last, so that a translucent front facing the camera is blended over the faces behind it.
    face(d.rotatedFaceto, F[0], F[3], F[2], F[1]);
    glPopMatrix();
}

void QMObjectDrawing::drawSphere(
    float sx, float sy, float sz, float w, float h, float x0, float y0, bool flip)
{
    const QMOpenGLObjectDataType& d = m_object.objectData();
    const float heightRatio = m_texture->heightToWidthRatio();
    const float depthRatio = m_texture->depthToWidthRatio();
    glPushMatrix();
    glTranslatef(d.position.x, d.position.y, d.position.z);
    glScalef(sx, sy, sz);
    // The unit sphere in the list has radius 0.5, so this factor makes the radius equal to the
    // product of the width factors.
    const float s = 2 * d.adjustFactor.width * d.userFactor.width;
    glScalef(s, s * d.adjustFactor.height * d.userFactor.height * heightRatio,
        s * d.adjustFactor.depth * d.userFactor.depth * depthRatio);
    // The rotations reach the vertices before the scales above do, so the picture turns while the
    // ellipsoid keeps its axes.
    glRotatef(d.angle.x, 1, 0, 0);
    glRotatef(d.angle.y, 0, 1, 0);
    glRotatef(d.angle.z, 0, 0, 1);
    // The middle of the picture lies at x = -1 in the list; this turn brings it to +z, towards the
    // unrotated camera, and the seam to the back.
    glRotatef(90, 0, 1, 0);
    // Set outside the display list, so a change of alpha does not force a rebuild.
    glColor4f(1, 1, 1, d.alpha);
    createSphere(w, h, x0, y0, flip);
    glPopMatrix();
}

void QMObjectDrawing::createSphere(float w, float h, float x0, float y0, bool)
{
    QMSphereCache& cache = m_object.sphereCache();
    const int numUnits = units();
    // The coordinates and unit count are baked into the list, so a change in one of them makes it
    // stale. Position, size and angle are left to the matrix and need no entry here.
    if (cache.textureWidth == w && cache.textureHeight == h && cache.textureStartX == x0
        && cache.textureStartY == y0 && cache.numTextures == numUnits && cache.displayList != 0
        && glIsList(cache.displayList)) {
        glCallList(cache.displayList);
        return;
    }

    releaseSphereCache(cache);
    cache.displayList = glGenLists(1);
    // No list could be reserved: nothing is drawn this time, and since 0 fails the test above, the
    // next call tries again.
    if (cache.displayList == 0)
        return;
    cache.textureWidth = w;
    cache.textureHeight = h;
    cache.textureStartX = x0;
    cache.textureStartY = y0;
    cache.numTextures = numUnits;

    const bool flip = flipped();
    const double pi = M_PI;
    glNewList(cache.displayList, GL_COMPILE);
    // Twenty bands of 9 degrees from the south pole up. Band 1 spans -90 to -81 degrees and, in an
    // unflipped texture, t from y0 + h to y0 + h * 19 / 20, the bottom of the picture.
    for (int k = 1; k <= 20; ++k) {
        const double phi1 = 2 * pi * k / 40 - pi / 2;
        const double phi0 = 2 * pi * (k - 1) / 40 - pi / 2;
        const float t1 = flip ? y0 + h * float(k) / 20 : y0 + h * float(20 - k) / 20;
        const float t0 = flip ? y0 + h * float(k - 1) / 20 : y0 + h * float(21 - k) / 20;
        glBegin(GL_QUAD_STRIP);
        // Column 40 falls on the same points as column 0 but carries the opposite edge of the
        // picture. Without it the last quad would squeeze the whole picture backwards into one
        // step.
        for (int j = 0; j <= 40; ++j) {
            const double lambda = 2 * pi * j / 40;
            const float s = x0 + w * (1 - float(j) / 40);
            for (int band = 0; band < 2; ++band) {
                const double phi = band == 0 ? phi1 : phi0;
                const float x = float(std::cos(lambda) * std::cos(phi));
                const float y = float(std::sin(phi));
                const float z = float(std::sin(lambda) * std::cos(phi));
                texCoord(s, band == 0 ? t1 : t0);
                glNormal3f(-x, -y, -z);
                glVertex3f(0.5f * x, 0.5f * y, 0.5f * z);
            }
        }
        glEnd();
    }
    glEndList();
    // GL_COMPILE only records the commands, so the new list has to be called to appear in this
    // frame.
    glCallList(cache.displayList);
}

void QMObjectDrawing::releaseSphereCache(QMSphereCache& cache)
{
    // Zero means no list was made and all ones that it is already gone, so a repeated call deletes
    // nothing.
    if (cache.displayList != 0 && cache.displayList != ~0u && glIsList(cache.displayList))
        glDeleteLists(cache.displayList, 1);
    // All ones marks a deleted list; it is never called.
    cache.displayList = ~0u;
}
