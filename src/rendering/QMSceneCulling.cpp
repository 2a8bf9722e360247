#include "rendering/QMSceneCulling.h"

#include "animation/QMOpenGLObject.h"
#include "rendering/QMObjectDrawing.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels kept clear of an occluder's edges, so that no sample of the hidden object lies outside
// it: far more than the rasteriser's snapping of vertices to 1/256 pixel and rounding of transforms.
constexpr double kEdgeMarginPixels = 0.25;
// Normalised depth kept between an occluder and what it hides: far above the rounding of vertex
// transforms and the 24-bit depth buffer's steps.
constexpr double kDepthMargin = 2e-5;
// Only the largest occluders are tried, so that a frame of many pictures stays cheap.
constexpr size_t kMaxOccluders = 8;

constexpr double kDegrees = M_PI / 180.0;

// As glRotatef about x, then y, then z (the drawing's order), applied to v.
void rotate(const QMVector& angle, double v[3])
{
    const double cz = std::cos(angle.z * kDegrees), sz = std::sin(angle.z * kDegrees);
    double x = cz * v[0] - sz * v[1];
    double y = sz * v[0] + cz * v[1];
    double z = v[2];
    const double cy = std::cos(angle.y * kDegrees), sy = std::sin(angle.y * kDegrees);
    const double x2 = cy * x + sy * z;
    z = -sy * x + cy * z;
    x = x2;
    const double cx = std::cos(angle.x * kDegrees), sx = std::sin(angle.x * kDegrees);
    v[0] = x;
    v[1] = cx * y - sx * z;
    v[2] = sx * y + cx * z;
}

double length(const QMVector& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

// A sphere round the object that holds everything its drawing can lay down, in any shape and
// shape change (their scales never exceed 1).
double boundingRadius(const QMOpenGLObject& object, const QMTexture& texture)
{
    const QMOpenGLObjectDataType& d = object.objectData();
    const double corners = std::max({ length(d.b1), length(d.b2), length(d.b3), length(d.b4) });
    const double depth = std::abs(double(d.adjustFactor.depth) * d.userFactor.depth)
        * std::abs(double(d.adjustFactor.width) * d.userFactor.width);
    const double s = std::abs(2.0 * d.adjustFactor.width * d.userFactor.width);
    const double sphere = 0.5 * s
        * std::max({ 1.0,
            std::abs(double(d.adjustFactor.height) * d.userFactor.height * texture.heightToWidthRatio()),
            std::abs(double(d.adjustFactor.depth) * d.userFactor.depth * texture.depthToWidthRatio()) });
    return std::max(corners + depth, sphere) * 1.01 + 1e-4;
}

bool isPlainSquare(const QMOpenGLObjectDataType& d)
{
    return d.type == QMObjectTypeSquare && (d.transitionType == 0 || d.transitionType == QMObjectTypeSquare);
}

} // namespace

bool QMSceneCulling::project(const double p[3], Point& out) const
{
    const double* m = m_clip;
    const double x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    const double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    if (!(w > 1e-6))
        return false;
    out = { x / w, y / w, z / w };
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool QMSceneCulling::projectSquareCorners(const QMOpenGLObject& object, Point out[4]) const
{
    const QMOpenGLObjectDataType& d = object.objectData();
    // The drawing's order of corners goes round the square.
    const QMVector* corners[4] = { &d.b1, &d.b4, &d.b3, &d.b2 };
    for (int i = 0; i < 4; ++i) {
        double v[3] = { corners[i]->x, corners[i]->y, corners[i]->z };
        rotate(d.angle, v);
        const double world[3] = { d.position.x + v[0], d.position.y + v[1], d.position.z + v[2] };
        if (!project(world, out[i]))
            return false;
    }
    return true;
}

bool QMSceneCulling::projectBoundingCube(const QMOpenGLObject& object, Point out[8]) const
{
    const QMOpenGLObjectDataType& d = object.objectData();
    const double r = boundingRadius(object, static_cast<const QMTexture&>(*object.texture()));
    for (int i = 0; i < 8; ++i) {
        const double world[3] = { d.position.x + ((i & 1) ? r : -r), d.position.y + ((i & 2) ? r : -r),
            d.position.z + ((i & 4) ? r : -r) };
        if (!project(world, out[i]))
            return false;
    }
    return true;
}

bool QMSceneCulling::outsideView(const QMOpenGLObject& object) const
{
    const QMOpenGLObjectDataType& d = object.objectData();
    const double r = boundingRadius(object, static_cast<const QMTexture&>(*object.texture()));
    const double* m = m_clip;
    const double c[3] = { d.position.x, d.position.y, d.position.z };
    // The view volume's planes, each row 3 plus or minus row 0, 1 or 2 of the clip matrix.
    for (int row = 0; row < 3; ++row) {
        for (double sign : { 1.0, -1.0 }) {
            const double a = m[3] + sign * m[row];
            const double b = m[7] + sign * m[4 + row];
            const double e = m[11] + sign * m[8 + row];
            const double f = m[15] + sign * m[12 + row];
            const double n = std::sqrt(a * a + b * b + e * e);
            if (!(n > 0))
                continue;
            const double distance = (a * c[0] + b * c[1] + e * c[2] + f) / n;
            if (distance < -(r * 1.01 + 1e-3))
                return true;
        }
    }
    return false;
}

bool QMSceneCulling::covered(const Point* points, int count, const Occluder& o) const
{
    for (int k = 0; k < count; ++k) {
        const Point& p = points[k];
        if (!(p.z > o.a * p.x + o.b * p.y + o.c + kDepthMargin))
            return false;
        for (int i = 0; i < 4; ++i) {
            const Point& from = o.corners[i];
            const Point& to = o.corners[(i + 1) % 4];
            // Distance in pixels to the edge's line, positive inside (corners run counter-clockwise).
            const double ex = (to.x - from.x) / m_marginX;
            const double ey = (to.y - from.y) / m_marginY;
            const double px = (p.x - from.x) / m_marginX;
            const double py = (p.y - from.y) / m_marginY;
            const double edge = std::sqrt(ex * ex + ey * ey);
            if (!((ex * py - ey * px) / edge >= kEdgeMarginPixels))
                return false;
        }
    }
    return true;
}

void QMSceneCulling::collectOccluders(const std::vector<QMOpenGLObject*>& objects, const QMOpenGLView& view)
{
    m_occluders.clear();
    for (size_t i = 0; i < objects.size(); ++i) {
        const QMOpenGLObject& object = *objects[i];
        const QMOpenGLObjectDataType& d = object.objectData();
        if (m_reasons[i] != Reason::Drawn || !dynamic_cast<const QMTexture*>(object.texture())
            || !isPlainSquare(d) || !QMObjectDrawing::coversItsWholeSquare(object, view))
            continue;
        Occluder o {};
        o.index = i;
        if (!projectSquareCorners(object, o.corners))
            continue;
        // No corner may be cut off by the near or far plane: the square then covers all its outline.
        if (std::any_of(std::begin(o.corners), std::end(o.corners),
                [](const Point& p) { return !(p.z > -1 + 1e-6 && p.z < 1 - 1e-6); }))
            continue;
        double turns[4];
        for (int k = 0; k < 4; ++k) {
            const Point& a = o.corners[k];
            const Point& b = o.corners[(k + 1) % 4];
            const Point& c = o.corners[(k + 2) % 4];
            turns[k] = ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)) / (m_marginX * m_marginY);
        }
        const bool clockwise = turns[0] < 0;
        if (clockwise)
            std::reverse(std::begin(o.corners), std::end(o.corners));
        // Convex and more than a few pixels large; a sliver seen edge on covers nothing.
        if (!std::all_of(
                std::begin(turns), std::end(turns), [&](double t) { return clockwise ? t < -1.0 : t > 1.0; }))
            continue;
        const Point& p0 = o.corners[0];
        const Point& p1 = o.corners[1];
        const Point& p2 = o.corners[2];
        const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
        const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        if (nz == 0)
            continue;
        o.a = -nx / nz;
        o.b = -ny / nz;
        o.c = p0.z - o.a * p0.x - o.b * p0.y;
        // A flat square stays flat through the projection; a fourth corner off the plane means
        // rounding too large to trust.
        const Point& p3 = o.corners[3];
        if (std::abs(p3.z - (o.a * p3.x + o.b * p3.y + o.c)) > kDepthMargin / 4)
            continue;
        o.area = std::abs(ux * vy - uy * vx) / (m_marginX * m_marginY);
        m_occluders.push_back(o);
    }
    if (m_occluders.size() > kMaxOccluders) {
        std::partial_sort(m_occluders.begin(), m_occluders.begin() + kMaxOccluders, m_occluders.end(),
            [](const Occluder& a, const Occluder& b) { return a.area > b.area; });
        m_occluders.resize(kMaxOccluders);
    }
}

void QMSceneCulling::cull(const std::vector<QMOpenGLObject*>& objects, const double clip[16], int width,
    int height, const QMOpenGLView& view)
{
    std::copy(clip, clip + 16, m_clip);
    // One pixel in normalised device units.
    m_marginX = 2.0 / std::max(width, 1);
    m_marginY = 2.0 / std::max(height, 1);
    m_reasons.assign(objects.size(), Reason::Drawn);
    m_culled = 0;

    const int units = view.globals().QM_OPENGL_EXTENSIONS.textureUnits;
    for (size_t i = 0; i < objects.size(); ++i) {
        const QMOpenGLObject& object = *objects[i];
        const QMOpenGLObjectDataType& d = object.objectData();
        const auto* texture = dynamic_cast<const QMTexture*>(object.texture());
        // Hidden, veiled and bare objects draw nothing anyway. Movies and compositions keep being
        // drawn: drawing them advances what they show.
        if (d.hidden || d.textureWindow.veiled || !texture || texture->mediaType() != 0
            || (d.textureData.quartzRenderers[0] && !view.isQuartzCompositionDisabled()
                && QMTexture::compositor()))
            continue;
        // With two units the frame is merged after the fade and stays opaque.
        const bool fadesWhole = !d.textureData.borderTitle || units != 2;
        if (fadesWhole && d.alpha < kInvisibleAlpha)
            m_reasons[i] = Reason::Transparent;
        else if (outsideView(object))
            m_reasons[i] = Reason::OutsideView;
    }

    collectOccluders(objects, view);
    if (!m_occluders.empty()) {
        Point points[8];
        for (size_t i = 0; i < objects.size(); ++i) {
            if (m_reasons[i] != Reason::Drawn)
                continue;
            const QMOpenGLObject& object = *objects[i];
            const QMOpenGLObjectDataType& d = object.objectData();
            const auto* texture = dynamic_cast<const QMTexture*>(object.texture());
            if (d.hidden || d.textureWindow.veiled || !texture || texture->mediaType() != 0
                || (d.textureData.quartzRenderers[0] && !view.isQuartzCompositionDisabled()
                    && QMTexture::compositor()))
                continue;
            const bool square = isPlainSquare(d);
            if (!(square ? projectSquareCorners(object, points) : projectBoundingCube(object, points)))
                continue;
            const int count = square ? 4 : 8;
            for (const Occluder& occluder : m_occluders) {
                if (occluder.index != i && covered(points, count, occluder)) {
                    m_reasons[i] = Reason::Covered;
                    break;
                }
            }
        }
    }
    m_culled
        = int(std::count_if(m_reasons.begin(), m_reasons.end(), [](Reason r) { return r != Reason::Drawn; }));
}
