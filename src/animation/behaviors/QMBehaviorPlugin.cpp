#include "animation/behaviors/QMBehaviorPlugin.h"

#include "animation/QMOpenGLObject.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

namespace {
const QString pluginClassKey = QStringLiteral("PluginClass");
const QString pluginKey = QStringLiteral("Plugin");
} // namespace

QMBehaviorPlugin::~QMBehaviorPlugin() = default;

void QMBehaviorPlugin::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    const std::optional<QString> name = dict::string(d, pluginClassKey);
    if (!name)
        return;
    const Dictionary options = dict::dictionary(d, pluginKey).value_or(Dictionary {});
    std::unique_ptr<QMBehaviorPluginInterface> plugin = QMBehaviorPluginRegistry().create(*name);
    if (!plugin) {
        if (!m_pluginObject) {
            m_missingPluginClass = *name;
            m_missingPluginOptions = options;
        }
        return;
    }
    plugin->initWithDictionary(options);
    setPlugin(std::move(plugin));
}

Dictionary QMBehaviorPlugin::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    if (m_pluginObject) {
        d.insert(pluginClassKey, m_pluginObject->className());
        d.insert(pluginKey, m_pluginObject->encodedDictionary());
    } else if (!m_missingPluginClass.isEmpty()) {
        d.insert(pluginClassKey, m_missingPluginClass);
        d.insert(pluginKey, m_missingPluginOptions);
    }
    return d;
}

int QMBehaviorPlugin::behaviorType() const
{
    return m_pluginObject ? m_pluginObject->behaviorType() : QMBehaviorTypeNone;
}

QString QMBehaviorPlugin::title() const
{
    return m_pluginObject ? m_pluginObject->title() + QStringLiteral(" (Plugin)") : QStringLiteral("Plugin");
}

QObject* QMBehaviorPlugin::optionsView()
{
    return m_pluginObject ? m_pluginObject->optionsView() : QMBehavior::optionsView();
}

void QMBehaviorPlugin::showBehaviorOptions()
{
    if (m_pluginObject)
        m_pluginObject->showBehaviorOptions();
}

void QMBehaviorPlugin::updateBehaviorOptions(QObject* sender)
{
    postOptionsDidChange(this);
}

void QMBehaviorPlugin::setDuration(int duration)
{
    m_duration = duration;
}

void QMBehaviorPlugin::animateObjects(const QMOpenGLObjectList& objects, int time)
{
    if (!m_pluginObject)
        return;
    QMBehavior::animateObjects(objects, time);
    m_pluginObject->animateObjects(objects, time);
    QMBehavior::animateNextStep(nullptr, time);
}

void QMBehaviorPlugin::setPlugin(std::unique_ptr<QMBehaviorPluginInterface> plugin)
{
    m_pluginObject = std::move(plugin);
    if (!m_pluginObject)
        return;
    m_missingPluginClass.clear();
    m_missingPluginOptions.clear();
    m_pluginObject->setPluginController(this);
}

bool QMBehaviorPlugin::validIndex(int index, const QMOpenGLObjectList& objects)
{
    return index >= 0 && static_cast<size_t>(index) < objects.size() && objects[static_cast<size_t>(index)];
}

bool QMBehaviorPlugin::setPosition(const QMVector& position, int index, const QMOpenGLObjectList& objects)
{
    if (!validIndex(index, objects))
        return false;
    objectAt(objects, index).setPosition(position);
    return true;
}

bool QMBehaviorPlugin::getPosition(QMVector& position, int index, const QMOpenGLObjectList& objects) const
{
    if (!validIndex(index, objects))
        return false;
    objectAt(objects, index).getPosition(position);
    return true;
}

bool QMBehaviorPlugin::setSpeed(const QMVector& speed, int index, const QMOpenGLObjectList& objects)
{
    if (!validIndex(index, objects))
        return false;
    objectAt(objects, index).setSpeed(speed);
    return true;
}

bool QMBehaviorPlugin::getSpeed(QMVector& speed, int index, const QMOpenGLObjectList& objects) const
{
    if (!validIndex(index, objects))
        return false;
    objectAt(objects, index).getSpeed(speed);
    return true;
}

void QMBehaviorPlugin::pluginOptionsDidChange(QObject* sender)
{
    postOptionsDidChange(this);
}
