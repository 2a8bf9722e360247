// The scene view's lights and editing aids: axes, support box, marker sphere, container boxes and
// the export aspect-ratio mask.
#include "rendering/QMOpenGLView.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Each of the four passes adds three edges, one parallel to each axis, which makes the 12 edges of
// the box from 24 vertices. It opens and closes its own glBegin pair, so it must not be called
// inside another one.
void boxEdges(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float xs[2] = { x0, x1 };
    const float ys[2] = { y0, y1 };
    const float zs[2] = { z0, z1 };
    glBegin(GL_LINES);
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            // With a = 0 and b = 1 the three edges are the x edge at (y0, z1), the y edge at (x0,
            // z1) and the z edge at (x0, y1).
            glVertex3f(x0, ys[a], zs[b]);
            glVertex3f(x1, ys[a], zs[b]);
            glVertex3f(xs[a], y0, zs[b]);
            glVertex3f(xs[a], y1, zs[b]);
            glVertex3f(xs[a], ys[b], z0);
            glVertex3f(xs[a], ys[b], z1);
        }
    }
    glEnd();
}

// Adds two vertices and nothing else, so it works only between glBegin(GL_LINES) and glEnd of the
// caller.
void line(float ax, float ay, float az, float bx, float by, float bz)
{
    glVertex3f(ax, ay, az);
    glVertex3f(bx, by, bz);
}

} // namespace

void QMOpenGLView::setUpLights()
{
    for (int k = 0; k < 4; ++k) {
        const GLenum id = GLenum(GL_LIGHT0 + k);
        const QMLightType& light = m_state.lights[size_t(k)];
        if (!light.enabled) {
            glDisable(id);
            continue;
        }
        // While lighting is on, glColor has no effect on a surface unless colour material is
        // enabled.
        glEnable(GL_COLOR_MATERIAL);
        // w = 0: a directional light in the camera-rotated space.
        const GLfloat position[4] = { light.x, light.y, light.z, 0.0f };
        const GLfloat colour[4] = { light.red, light.green, light.blue, 1.0f };
        // GL transforms the position by the modelview matrix current at this call, so the camera
        // rotation must be loaded before the lights are set up.
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_AMBIENT, colour);
        glLightfv(id, GL_DIFFUSE, colour);
        glLightfv(id, GL_SPECULAR, colour);
        glEnable(GL_LIGHTING);
        glEnable(id);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    }
}

// Only the axes grow with s; arrow heads and letters keep their size. With s = 4 the x axis ends
// at 4, its head reaches back to 3.5 and the letter spans 4.5 to 5.
void QMOpenGLView::drawCoordSystem(float s)
{
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    line(0, 0, 0, s, 0, 0);
    line(s, 0, 0, s - 0.5f, 0.25f, 0);
    line(s, 0, 0, s - 0.5f, -0.25f, 0);
    line(s + 0.5f, -0.5f, 0, s + 1, 0.5f, 0); // X
    line(s + 0.5f, 0.5f, 0, s + 1, -0.5f, 0);

    line(0, 0, 0, 0, s, 0);
    line(0, s, 0, -0.25f, s - 0.5f, 0);
    line(0, s, 0, 0.25f, s - 0.5f, 0);
    line(-0.25f, s + 0.5f, 0, 0.25f, s + 1.5f, 0); // Y
    // The short arm starts at (0, s + 1), the midpoint of the long stroke above.
    line(0, s + 1, 0, -0.25f, s + 1.5f, 0);

    line(0, 0, 0, 0, 0, s);
    line(0, 0, s, 0, 0.25f, s - 0.5f);
    line(0, 0, s, 0, -0.25f, s - 0.5f);
    line(0, 0.5f, s + 0.5f, 0, 0.5f, s + 1); // Z
    line(0, 0.5f, s + 0.5f, 0, -0.5f, s + 1);
    line(0, -0.5f, s + 0.5f, 0, -0.5f, s + 1);
    glEnd();
}

// s is half the edge length: the box is centred on the origin and 2 * s wide.
void QMOpenGLView::drawSupportBoxWithSize(float s)
{
    glColor3f(1, 1, 1);
    boxEdges(-s, -s, -s, s, s, s);
}

void QMOpenGLView::drawSelectedItemIndicator()
{
    glPushMatrix();
    glColor3f(1, 0, 0);
    glTranslatef(m_selectedItemIndicator.x, m_selectedItemIndicator.y, m_selectedItemIndicator.z);
    // The sphere is compiled once and then replayed. glIsList catches a cached name that the
    // current context doesn't know, and the list is then built again.
    if (m_indicatorSphereCache == 0 || !glIsList(m_indicatorSphereCache)) {
        m_indicatorSphereCache = glGenLists(1);
        if (m_indicatorSphereCache != 0) {
            glNewList(m_indicatorSphereCache, GL_COMPILE);
            const double pi = M_PI;
            // Twenty bands of 9 degrees from pole to pole: i = 1 covers -90 to -81, i = 20 covers
            // 81 to 90.
            for (int i = 1; i <= 20; ++i) {
                const double phi1 = 2 * pi * i / 40 - pi / 2;
                const double phi0 = 2 * pi * (i - 1) / 40 - pi / 2;
                glBegin(GL_QUAD_STRIP);
                // j = 40 repeats the first meridian, which closes the strip.
                for (int j = 0; j <= 40; ++j) {
                    const double lambda = 2 * pi * j / 40;
                    for (double phi : { phi1, phi0 }) {
                        const float x = float(std::cos(lambda) * std::cos(phi));
                        const float y = float(std::sin(phi));
                        const float z = float(std::sin(lambda) * std::cos(phi));
                        // Seen from outside, the strips wind clockwise, so with GL's default front
                        // face the outside is the back. Two-sided lighting, set in setUpLights,
                        // reverses these inward normals there. Changing the sign or the vertex
                        // order alone would light the sphere from the wrong side.
                        glNormal3f(-x, -y, -z);
                        glVertex3f(0.25f * x, 0.25f * y, 0.25f * z);
                    }
                }
                glEnd();
            }
            glEndList();
        }
    }
    // The name is 0 when glGenLists failed; the sphere is then left out and tried again at the
    // next call.
    if (m_indicatorSphereCache != 0)
        glCallList(m_indicatorSphereCache);
    glPopMatrix();
}

void QMOpenGLView::drawBoundingBox(const QMContainerBoundingBox& box, bool isSelected)
{
    glPushMatrix();
    // GL applies the last matrix first: the centre moves to the origin, the box turns about x,
    // then y, then z, in degrees, and moves back. The corners passed to boxEdges are therefore the
    // unrotated ones.
    glTranslatef(box.centre.x, box.centre.y, box.centre.z);
    glRotatef(box.rotation.z, 0, 0, 1);
    glRotatef(box.rotation.y, 0, 1, 0);
    glRotatef(box.rotation.x, 1, 0, 0);
    glTranslatef(-box.centre.x, -box.centre.y, -box.centre.z);
    if (isSelected)
        glColor3f(1, 0, 0);
    else
        glColor3f(1, 1, 1);
    boxEdges(box.minimum.x, box.minimum.y, box.minimum.z, box.maximum.x, box.maximum.y, box.maximum.z);
    glPopMatrix();
}

void QMOpenGLView::drawAspectRatioIndicators()
{
    if (m_state.aspectRatio == 0)
        return;
    // Half the frame height at distance 2, with a margin of 1 %.
    const float h = 2.0f * 1.01f * std::tan(m_state.camera.fovy * 0.01745329252f * 0.5f);
    // With fovy 90 and ratio 2, h is 2.02 and w is 2 * 2.02 * 1.01 = 4.08.
    const float w = m_state.aspectRatio * h * 1.01f;
    glPushMatrix();
    // Lighting and depth test stay off on return, since glPopMatrix restores the matrix alone;
    // later drawing must switch on what it needs.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // With the identity loaded, the mask is placed by the camera's position alone and ignores its
    // angles.
    glLoadIdentity();
    const float z = m_state.camera.z - 2;
    const float x0 = m_state.camera.x - w;
    const float x1 = m_state.camera.x + w;
    const float y0 = m_state.camera.y - h;
    const float y1 = m_state.camera.y + h;

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    auto band = [z](float left, float bottom, float right, float top) {
        glVertex3f(left, bottom, z);
        glVertex3f(right, bottom, z);
        glVertex3f(right, top, z);
        glVertex3f(left, top, z);
    };
    glBegin(GL_QUADS);
    // The side bands take the full height and the other two only the width between them.
    // Overlapping half-transparent bands would show darker corners.
    band(x0 - 10, y0 - 10, x0, y1 + 10);
    band(x1, y0 - 10, x1 + 10, y1 + 10);
    band(x0, y1, x1, y1 + 10);
    band(x0, y0 - 10, x1, y0);
    glEnd();
    glDisable(GL_BLEND);

    glColor3f(1, 0, 0);
    glBegin(GL_LINES);
    line(x0, y0, z, x1, y0, z);
    line(x1, y0, z, x1, y1, z);
    line(x1, y1, z, x0, y1, z);
    line(x0, y1, z, x0, y0, z);
    glEnd();
    glPopMatrix();
}
