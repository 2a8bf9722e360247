/*
 * Works out which two pictures a frame is about and how far the change between them has got, then
 * gives every picture its veil, wash, visible part, alpha, turn and offset. momentAtFrame depends
 * only on the time and the options, while the picture effects also rest on the internal buffer,
 * which remembers what was applied before. Alpha, turn and offset are applied as differences from
 * that memory, but the texture window is rebuilt from its full state each frame. Pictures outside
 * the pair pass through the same steps with zero effects, which withdraws what they had.
 */
#include "animation/behaviors/QMBehaviorTransition.h"

#include "animation/behaviors/QMLookCameraSupport.h"
#include "animation/behaviors/QMPictureTurns.h"

#include <algorithm>
#include <cmath>

using namespace QMLookCamera;

namespace {

const QString styleKey = QStringLiteral("TransitionStyle");
const QString directionKey = QStringLiteral("TransitionDirection");
const QString lengthKey = QStringLiteral("TransitionLength");

// Buffer slots: 15 holds the applied (alpha, turn, offset), so every frame applies only the
// difference to what it wants, and the other behaviors' work on the same fields adds up.
constexpr int appliedSlot = slot15;

// The facing is scaled to length 1 so that offsets along it are true scene distances. A zero
// vector has no direction and would divide by zero, so it counts as facing along +z.
QMVector unitFacing(const QMOpenGLObject& object)
{
    QMVector f {};
    object.getFaceto(f);
    const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (length <= 0)
        return { 0, 0, 1 };
    return { f.x / length, f.y / length, f.z / length };
}

} // namespace

// An unknown style or direction keeps the present one, whereas a length is pulled into range: 0
// becomes 1 and 400 becomes 250.
void QMBehaviorTransition::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    int style = m_style;
    readInt(d, styleKey, style);
    if (style >= Crossfade && style <= CardFlip)
        m_style = style;
    int direction = m_direction;
    readInt(d, directionKey, direction);
    if (direction >= Left && direction <= Down)
        m_direction = direction;
    int length = m_length;
    readInt(d, lengthKey, length);
    m_length = std::clamp(length, 1, maximumLength);
    QMPictureTurns::readTurnStarts(d, m_turnStarts);
}

void QMBehaviorTransition::setDuration(int duration)
{
    // Must come before the base call, because the scaling needs the old m_duration beside the new
    // one.
    QMPictureTurns::scaleTurnStarts(m_turnStarts, m_duration, duration);
    QMBehavior::setDuration(duration);
}

Dictionary QMBehaviorTransition::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(styleKey, static_cast<qint64>(m_style));
    d.insert(directionKey, static_cast<qint64>(m_direction));
    d.insert(lengthKey, static_cast<qint64>(m_length));
    QMPictureTurns::writeTurnStarts(d, m_turnStarts);
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorTransition::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto styleMenu = menu(styleKey, QStringLiteral("Transition"),
        { { QStringLiteral("Crossfade"), Crossfade }, { QStringLiteral("Dip to black"), DipToBlack },
            { QStringLiteral("Dip to white"), DipToWhite }, { QStringLiteral("Wipe"), Wipe },
            { QStringLiteral("Push"), Push }, { QStringLiteral("Card flip"), CardFlip } });
    auto directionMenu = menu(directionKey, QStringLiteral("Direction"),
        { { QStringLiteral("Left"), Left }, { QStringLiteral("Right"), Right }, { QStringLiteral("Up"), Up },
            { QStringLiteral("Down"), Down } });
    return { styleMenu, directionMenu, integer(lengthKey, QStringLiteral("Frames"), 1, maximumLength) };
}

// The transition is centred on the first frame of the next turn. If the second picture starts at
// frame 50 and the length is 12, it runs over frames 44 to 55: progress is 0 at 44, 0.5 at 50 and
// 11/12 at 55, and from 56 on both indices name the second picture. Without pictures the result is
// the default moment.
QMBehaviorTransition::Moment QMBehaviorTransition::momentAtFrame(int time, int count) const
{
    Moment moment;
    if (count <= 0)
        return moment;
    const int turn = QMPictureTurns::turnAtFrame(time, count, m_duration, m_turnStarts);
    moment.outgoing = moment.incoming = turn;
    // A transition never takes more than the shortest turn.
    const int shortest = std::max(QMPictureTurns::shortestTurn(count, m_duration, m_turnStarts), 1);
    // A middle turn holds the second part of one transition and the first part of the next,
    // together exactly length frames. Capping at the shortest turn keeps the two from overlapping.
    const int length = std::min(m_length, shortest);
    // An odd length puts the extra frame after the boundary: 5 gives 2 frames before and 3 from it
    // on.
    const int half = length / 2;
    const int next = QMPictureTurns::firstFrameOfTurn(turn + 1, count, m_duration, m_turnStarts);
    const int own = QMPictureTurns::firstFrameOfTurn(turn, count, m_duration, m_turnStarts);
    // The last turn has no successor, so its value of next is not used.
    if (turn + 1 < count && time >= next - half) {
        moment.incoming = turn + 1;
        moment.progress = static_cast<float>(time - (next - half)) / static_cast<float>(length);
    } else if (turn > 0 && time < own + (length - half)) {
        // Here the turn has already passed to the new picture, so the pair is named from the other
        // side, while progress goes on counting from the same start frame.
        moment.outgoing = turn - 1;
        moment.progress = static_cast<float>(time - (own - half)) / static_cast<float>(length);
    }
    moment.progress = std::clamp(moment.progress, 0.0f, 1.0f);
    return moment;
}

// Both positions are projected on the facing of picture index and compared. With that facing along
// +z, index at z 0 and other at z 0.1, the result is 0.1; the caller adds frontOffset, which
// brings the incoming picture to 0.102, just in front.
float QMBehaviorTransition::distanceBehind(const QMOpenGLObjectList& objects, int index, int other) const
{
    // Where each would be without this behavior's own offsets: a stack puts later pictures
    // further back, and the incoming one must come before the outgoing one all the same.
    const QMOpenGLObject& a = objectAt(objects, index);
    const QMOpenGLObject& b = objectAt(objects, other);
    const QMVector f = unitFacing(a);
    QMVector pa {};
    QMVector pb {};
    a.getPosition(pa);
    b.getPosition(pb);
    QMVector appliedA {};
    QMVector appliedB {};
    // Without taking the applied offsets off, the picture brought forward last frame would no
    // longer seem to lie behind, and it would jump back and forth from frame to frame.
    getBuffer(appliedSlot, index, appliedA);
    getBuffer(appliedSlot, other, appliedB);
    const QMVector fb = unitFacing(b);
    const float da
        = (pa.x - f.x * appliedA.z) * f.x + (pa.y - f.y * appliedA.z) * f.y + (pa.z - f.z * appliedA.z) * f.z;
    const float db = (pb.x - fb.x * appliedB.z) * f.x + (pb.y - fb.y * appliedB.z) * f.y
        + (pb.z - fb.z * appliedB.z) * f.z;
    return std::max(db - da, 0.0f);
}

// The three values are totals measured from the picture's own state. In a crossfade going from p
// 0.25 to 0.5 the wanted alpha change goes from -0.75 to -0.5, so this frame adds 0.25. Passing
// zeros takes the whole effect back.
void QMBehaviorTransition::present(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
    int index, float alphaChange, float turn, float offset)
{
    QMOpenGLObject& object = objectAt(objects, index);
    QMVector applied {};
    getBuffer(appliedSlot, index, applied);
    object.setAlpha(object.alpha() + alphaChange - applied.x);
    QMVector angle {};
    object.getAngle(angle);
    // Up and down turn the card about the x axis, left and right about the y axis.
    const bool vertical = m_direction == Up || m_direction == Down;
    (vertical ? angle.x : angle.y) += turn - applied.y;
    object.setAngle(angle);
    if (offset != applied.z && static_cast<size_t>(index) < changes.size()) {
        const QMVector f = unitFacing(object);
        const float d = offset - applied.z;
        QMObjectChange& change = changes[static_cast<size_t>(index)];
        change.positionChangeCount = 1;
        change.positionChange = { f.x * d, f.y * d, f.z * d };
    }
    // The totals are stored, not this frame's differences, since the next frame subtracts them.
    setBuffer(appliedSlot, index, { alphaChange, turn, offset });
}

void QMBehaviorTransition::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const int first = std::max(fromObject, 0);
    // Each picture needs its own buffer entry, so the range also ends where the internal buffer
    // does.
    const int last = std::min({ toObject, static_cast<int>(objects.size()) - 1, internalBufferSize() - 1 });
    const int count = last - first + 1;
    if (count <= 0)
        return;
    const Moment m = momentAtFrame(time, count);
    const float p = m.progress;
    const bool moving = m.outgoing != m.incoming;
    const bool horizontal = m_direction == Left || m_direction == Right;
    // +1 when the edge or the pictures travel towards larger face fractions (right, down).
    const float sign = (m_direction == Right || m_direction == Down) ? 1.0f : -1.0f;

    for (int k = 0; k < count; ++k) {
        // k counts from the first held picture, as the moment's indices do, while i is the place
        // in the object list.
        const int i = first + k;
        QMTextureWindowType& w = objectAt(objects, i).objectData().textureWindow;
        const QMTextureWindowType keep = w;
        // Only the part this behavior owns is reset; a pan-and-zoom window stays.
        w = QMFullTextureWindow;
        w.x = keep.x;
        w.y = keep.y;
        w.width = keep.width;
        w.height = keep.height;
        // Also true when no transition runs, so the one picture on show stays unveiled.
        const bool outgoing = k == m.outgoing;
        const bool incoming = moving && k == m.incoming;
        w.veiled = !(outgoing || incoming);
        float alphaChange = 0;
        float turn = 0;
        float offset = incoming ? frontOffset + distanceBehind(objects, i, first + m.outgoing) : 0;
        if (moving && (outgoing || incoming)) {
            switch (m_style) {
            // Only the incoming picture fades, as it lies in front. Fading both would let a
            // quarter of the background through at the midpoint.
            case Crossfade:
                // The incoming picture over the outgoing one: (1 - p) old + p new.
                if (incoming)
                    alphaChange = p - 1;
                break;
            case DipToBlack:
            case DipToWhite: {
                const float c = m_style == DipToWhite ? 1.0f : 0.0f;
                // The outgoing picture reaches the full colour at p 0.5, where the veil passes to
                // the other one, so the swap is hidden. At p 0.25 the outgoing wash is 0.5, and at
                // 0.75 the incoming wash is 0.5 again.
                w.washRed = w.washGreen = w.washBlue = c;
                if (outgoing) {
                    w.washAmount = std::min(2 * p, 1.0f);
                    w.veiled = p >= 0.5f;
                } else {
                    w.washAmount = std::min(2 * (1 - p), 1.0f);
                    w.veiled = p < 0.5f;
                }
                break;
            }
            case Wipe:
                // The edge travels in the direction; the incoming picture fills in behind it.
                if (incoming) {
                    // Travelling right or down, the part grows from 0; the other way it must end
                    // at 1, so at p 0.25 it covers 0.75 to 1.
                    const float start = sign > 0 ? 0.0f : 1.0f - p;
                    (horizontal ? w.partX : w.partY) = start;
                    (horizontal ? w.partWidth : w.partHeight) = p;
                }
                break;
            case Push: {
                // Both pictures travel in the direction, side by side within the face.
                const float out = outgoing ? p : p - 1;
                // Going right at p 0.25, the outgoing picture covers 0.25 to 1 of the face and the
                // incoming one, with travel -0.75, covers 0 to 0.25, so they meet without a gap.
                // The opposite shift makes the image move along with its part.
                const float travel = sign * out;
                const float start = std::max(travel, 0.0f);
                const float size = 1 - std::fabs(travel);
                (horizontal ? w.partX : w.partY) = start;
                (horizontal ? w.partWidth : w.partHeight) = size;
                (horizontal ? w.shiftX : w.shiftY) = -travel;
                break;
            }
            case CardFlip: {
                // The card turns a quarter, then the other side turns the rest of the way in.
                const float degrees = 180 * p * sign;
                if (outgoing) {
                    turn = degrees;
                    w.veiled = p >= 0.5f;
                } else {
                    turn = degrees - 180 * sign;
                    w.veiled = p < 0.5f;
                }
                break;
            }
            default:
                break;
            }
        }
        // Called for waiting pictures too, as a picture that has just left the pair must get its
        // alpha, angle and place back.
        present(changes, objects, i, alphaChange, turn, offset);
    }
}
