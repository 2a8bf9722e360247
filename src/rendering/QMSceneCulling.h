#pragma once
// Decides which objects of a frame can be left undrawn without changing one pixel: still
// pictures faded to nothing, lying wholly outside the view volume, or wholly behind an opaque
// flat picture nearer the camera. Every test is conservative (margins of pixels and depth
// steps); whatever it cannot prove invisible is drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

class QMOpenGLObject;
class QMOpenGLView;

class QMSceneCulling {
public:
    enum class Reason : uint8_t { Drawn, Transparent, OutsideView, Covered };

    // Objects in drawing order (far to near). clip is the column-major product of projection and
    // model-view as OpenGL holds them when the objects are drawn; width and height the viewport.
    // Fills one reason per object; nothing is allocated once the arrays have grown.
    void cull(const std::vector<QMOpenGLObject*>& objects, const double clip[16], int width, int height,
        const QMOpenGLView& view);

    bool isDrawn(std::size_t index) const { return m_reasons[index] == Reason::Drawn; }
    Reason reason(std::size_t index) const { return m_reasons[index]; }
    // Objects left undrawn in the last frame, by any reason.
    int culledCount() const { return m_culled; }

    // Faded below what an 8-bit colour buffer can show: blending leaves the pixel as it is.
    static constexpr float kInvisibleAlpha = 1.0f / 1024;

private:
    struct Point {
        double x, y, z; // normalised device coordinates
    };
    struct Occluder {
        std::size_t index;
        Point corners[4];
        double area;
        // Depth of the plane at (x, y): a x + b y + c.
        double a, b, c;
    };

    bool projectSquareCorners(const QMOpenGLObject& object, Point out[4]) const;
    bool projectBoundingCube(const QMOpenGLObject& object, Point out[8]) const;
    bool project(const double world[3], Point& out) const;
    bool outsideView(const QMOpenGLObject& object) const;
    bool covered(const Point* points, int count, const Occluder& occluder) const;
    void collectOccluders(const std::vector<QMOpenGLObject*>& objects, const QMOpenGLView& view);

    double m_clip[16] = {};
    double m_marginX = 0;
    double m_marginY = 0;
    std::vector<Reason> m_reasons;
    std::vector<Occluder> m_occluders;
    int m_culled = 0;
};
