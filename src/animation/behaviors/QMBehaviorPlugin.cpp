/*
 * Wraps one plug-in object as a behavior and sends the calls it makes to that object through
 * QMPluginBarrier under the plug-in's class name, so a failed call falls back to a default or to
 * kept data. Loading either hands options to the plug-in already held or creates, restores and
 * then attaches a new one. In each frame, buildArrayOfChanges records positions, lets
 * animateObjects run the plug-in, then puts the objects back and reports the held ones' moves as
 * changes. The plug-in reaches objects and buffers through the controller methods at the end,
 * which check indices first or leave that to the base.
 */
#include "animation/behaviors/QMBehaviorPlugin.h"

#include "animation/QMOpenGLObject.h"
#include "animation/behaviors/QMArrangementMotionSupport.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "animation/behaviors/QMPluginBarrier.h"

#include <algorithm>

namespace {
// Loading and saving share these keys, so changing one would cut off the plug-in entries of
// projects already saved.
const QString pluginClassKey = QStringLiteral("PluginClass");
const QString pluginKey = QStringLiteral("Plugin");
} // namespace

QMBehaviorPlugin::~QMBehaviorPlugin() = default;

bool QMBehaviorPlugin::active() const
{
    // The barrier is asked by class name, so disabling a class stops the frame step of every
    // wrapper holding an instance of it.
    return m_pluginObject && !QMPluginBarrier::isDisabled(m_pluginClass);
}

void QMBehaviorPlugin::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    // Without a class name only the base keys are taken, and a plug-in already held stays as it
    // is.
    const std::optional<QString> name = dict::string(d, pluginClassKey);
    if (!name)
        return;
    const Dictionary options = dict::dictionary(d, pluginKey).value_or(Dictionary {});
    // The same plug-in takes the options itself (an undo, say): its panel may be on screen,
    // and in the middle of handling the very edit being recorded.
    if (m_pluginObject && m_pluginClass == *name) {
        // Stored before the call, so that encodedDictionary can still write these options if the
        // plug-in fails to take them.
        m_lastOptions = options;
        QMPluginBarrier::call(m_pluginClass, "initWithDictionary()", [&] {
            m_pluginObject->initWithDictionary(options);
            m_pluginObject->showBehaviorOptions();
        });
        return;
    }
    // The new instance takes its options before it replaces anything, so a failure here leaves the
    // current plug-in in place. It has no controller yet at this point, since setPlugin hands that
    // over afterwards.
    std::unique_ptr<QMBehaviorPluginInterface> plugin = QMBehaviorPluginRegistry().create(*name);
    if (plugin && !QMPluginBarrier::call(*name, "initWithDictionary()", [&] {
            plugin->initWithDictionary(options);
        }))
        plugin.reset();
    if (!plugin) {
        // Only an empty wrapper adopts the unavailable class. With a plug-in held, changing
        // m_pluginClass would label the live object with the wrong class.
        if (!m_pluginObject) {
            m_pluginClass = *name;
            m_missingPluginOptions = options;
        }
        return;
    }
    setPlugin(std::move(plugin), *name);
    m_lastOptions = options;
}

Dictionary QMBehaviorPlugin::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    if (m_pluginObject) {
        d.insert(pluginClassKey, m_pluginClass);
        // A disabled plug-in keeps the options it last gave or was given.
        QMPluginBarrier::call(m_pluginClass, "encodedDictionary()",
            [&] { m_lastOptions = m_pluginObject->encodedDictionary(); });
        d.insert(pluginKey, m_lastOptions);
    } else if (!m_pluginClass.isEmpty()) {
        d.insert(pluginClassKey, m_pluginClass);
        d.insert(pluginKey, m_missingPluginOptions);
    }
    return d;
}

int QMBehaviorPlugin::behaviorType() const
{
    int type = QMBehaviorTypeNone;
    if (m_pluginObject)
        QMPluginBarrier::call(
            m_pluginClass, "behaviorType()", [&] { type = m_pluginObject->behaviorType(); });
    return type;
}

QString QMBehaviorPlugin::title() const
{
    QString title;
    // A failed call gives the plain fallback title, without the suffix.
    if (m_pluginObject
        && QMPluginBarrier::call(m_pluginClass, "title()", [&] { title = m_pluginObject->title(); }))
        return title + QStringLiteral(" (Plugin)");
    return QStringLiteral("Plugin");
}

QObject* QMBehaviorPlugin::optionsView()
{
    QObject* view = nullptr;
    // A null panel from a successful call is returned as the answer; the base's panel appears only
    // without a plug-in or after a failed call.
    if (m_pluginObject && QMPluginBarrier::call(m_pluginClass, "optionsView()", [&] {
            view = m_pluginObject->optionsView();
        }))
        return view;
    return QMBehavior::optionsView();
}

void QMBehaviorPlugin::showBehaviorOptions()
{
    if (m_pluginObject)
        QMPluginBarrier::call(
            m_pluginClass, "showBehaviorOptions()", [&] { m_pluginObject->showBehaviorOptions(); });
}

void QMBehaviorPlugin::updateBehaviorOptions(QObject* sender)
{
    QMBehaviorOptions::postOptionsDidChange(this);
}

void QMBehaviorPlugin::setDuration(int duration)
{
    m_duration = duration;
}

void QMBehaviorPlugin::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    if (!active())
        return;
    const size_t n = objects.size();
    // Both arrays grow together, so testing the size of one covers the other.
    if (m_held.size() < n) {
        m_held.resize(n);
        m_positionsBefore.resize(n);
    }
    // The pass below only sets flags, so without this reset an object held in an earlier frame
    // would still count as held.
    std::fill_n(m_held.begin(), n, uint8_t(0));
    QMArrangementMotion::forEachHeldObject(*this, changes, objects, fromObject, toObject, time,
        [&](int i, QMObjectChange&) { m_held[static_cast<size_t>(i)] = 1; });
    // Positions of unheld objects are recorded too, because the controller lets the plug-in move
    // any valid index.
    for (size_t i = 0; i < n; ++i)
        if (objects[i])
            objects[i]->getPosition(m_positionsBefore[i]);

    // isHeldObjectAtIndex answers true only while this flag is up, since the held flags describe
    // just the frame being computed.
    m_inFrameStep = true;
    animateObjects(objects, time);
    m_inFrameStep = false;

    // Every object goes back to where it was: the engine applies the held ones' moves with the
    // other animations' changes, and objects of other groups are not this animation's to move.
    for (size_t i = 0; i < n; ++i) {
        if (!objects[i])
            continue;
        QMVector now {};
        objects[i]->getPosition(now);
        const QMVector& before = m_positionsBefore[i];
        // The comparison is exact, so even a tiny move counts. With x going from 10 to 12.5, the
        // object returns to 10 and, if held, gets a change of 2.5.
        if (now.x == before.x && now.y == before.y && now.z == before.z)
            continue;
        objects[i]->setPosition(before);
        if (m_held[i])
            QMArrangementMotion::setPositionChange(
                changes[i], { now.x - before.x, now.y - before.y, now.z - before.z });
    }
}

void QMBehaviorPlugin::animateObjects(const QMOpenGLObjectList& objects, int time)
{
    if (!active())
        return;
    QMBehavior::animateObjects(objects, time);
    QMPluginBarrier::call(
        m_pluginClass, "animateObjects()", [&] { m_pluginObject->animateObjects(objects, time); });
    // Runs even when the plug-in's call failed, as that result is not checked.
    QMBehavior::animateNextStep(nullptr, time);
}

void QMBehaviorPlugin::setPlugin(
    std::unique_ptr<QMBehaviorPluginInterface> plugin, const QString& pluginClass)
{
    m_pluginObject = std::move(plugin);
    if (!m_pluginObject)
        return;
    m_pluginClass = pluginClass;
    // From here on the entries to save come from the live plug-in, so those kept for an absent one
    // are dropped.
    m_missingPluginOptions.clear();
    QMPluginBarrier::call(
        m_pluginClass, "setPluginController()", [&] { m_pluginObject->setPluginController(this); });
}

bool QMBehaviorPlugin::isHeldObjectAtIndex(int index) const
{
    return m_inFrameStep && index >= 0 && static_cast<size_t>(index) < m_held.size()
        && m_held[static_cast<size_t>(index)];
}

bool QMBehaviorPlugin::validIndex(int index, const QMOpenGLObjectList& objects)
{
    // The tests run left to right, so the list is read only once the index is known to lie inside
    // it. A null entry counts as invalid.
    return index >= 0 && static_cast<size_t>(index) < objects.size() && objects[static_cast<size_t>(index)];
}

bool QMBehaviorPlugin::setPosition(const float* position, int index, const QMOpenGLObjectList& objects)
{
    if (!validIndex(index, objects))
        return false;
    objects[static_cast<size_t>(index)]->setPosition(position);
    return true;
}

bool QMBehaviorPlugin::getPosition(float* position, int index, const QMOpenGLObjectList& objects) const
{
    // On false the caller's floats are left untouched.
    if (!validIndex(index, objects))
        return false;
    objects[static_cast<size_t>(index)]->getPosition(position);
    return true;
}

bool QMBehaviorPlugin::setSpeed(const float* speed, int index, const QMOpenGLObjectList& objects)
{
    if (!validIndex(index, objects))
        return false;
    // Unlike a position, a speed set during the frame step is not put back by buildArrayOfChanges.
    objects[static_cast<size_t>(index)]->setSpeed(speed);
    return true;
}

bool QMBehaviorPlugin::getSpeed(float* speed, int index, const QMOpenGLObjectList& objects) const
{
    if (!validIndex(index, objects))
        return false;
    objects[static_cast<size_t>(index)]->getSpeed(speed);
    return true;
}

bool QMBehaviorPlugin::setBuffer(int slot, int index, const float* value)
{
    // Reads three floats from value before the base sees slot or index, so the pointer must be
    // valid even for a slot that is refused.
    return QMBehavior::setBuffer(slot, index, QMVector { value[0], value[1], value[2] });
}

bool QMBehaviorPlugin::getBuffer(int slot, int index, float* value) const
{
    // Read into a local first, so value changes only when the base has something to give.
    QMVector v {};
    if (!QMBehavior::getBuffer(slot, index, v))
        return false;
    value[0] = v.x;
    value[1] = v.y;
    value[2] = v.z;
    return true;
}

void QMBehaviorPlugin::pluginOptionsDidChange(QObject* sender)
{
    QMBehaviorOptions::postOptionsDidChange(this);
}
