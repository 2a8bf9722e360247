/*
 * Ties a Quartz composition, found by its title, to a behavior in the timeline: it stores the
 * composition's input values, hands them to the held objects at each frame and describes them as
 * inspector controls. The shared state is m_attributes, which maps a port name to a dictionary of
 * type, name, range and value. It is filled from the saved project, merged with the ports the
 * renderer reports, and edited by setControlValue(). updateInspectorView() has to run before
 * setControlValue(), because tags are positions in the list it builds. An empty m_compositionFile
 * means no file was found, and frames then add no renderer.
 */
#include "bundles/composition/QMBehaviorComposition.h"

#include "animation/behaviors/QMLookCameraSupport.h"
#include "bundles/composition/QMCompositionKeys.h"
#include "bundles/composition/QMQCRenderer.h"
#include "bundles/composition/QMQuartzComposer.h"
#include "document/QMCompositionModule.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/SupportPaths.h"

#include <QFileInfo>

#include <algorithm>

using namespace QMCompositionKeys;

namespace {

const QString kCompositionKey = QStringLiteral("Composition");
const QString kAttributesKey = QStringLiteral("Attributes");

// The types whose values are stored and edited here; ports of other types are skipped when
// descriptions are merged.
bool isValueType(const QString& type)
{
    return type == typeColor || type == typeString || type == typeNumber || type == typeBoolean
        || type == typeIndex;
}

QString withoutEndSuffix(const QString& key)
{
    // A key without the suffix comes back unchanged, so comparing the result with the key tells a
    // start entry from an end entry.
    return key.endsWith(endValueSuffix) ? key.left(key.size() - endValueSuffix.size()) : key;
}

// A title names a file directly in one of the two folders, never a path elsewhere.
bool isPlainTitle(const QString& title)
{
    // Dots within a name are fine; only the two special folder names are refused. A null character
    // could cut the path short in C file functions.
    return !title.isEmpty() && !title.contains(QLatin1Char('/')) && title != QLatin1String(".")
        && title != QLatin1String("..") && !title.contains(QChar(0));
}

bool parseColor(const QString& text, QList<float>& rgba)
{
    // The caller's list changes only when all four numbers were read, so a partly read colour is
    // not used.
    float c[4] = { 0, 0, 0, 1 };
    if (QM4FloatFromString(text, &c[0], &c[1], &c[2], &c[3]) != 4)
        return false;
    rgba = { c[0], c[1], c[2], c[3] };
    return true;
}

} // namespace

QString QMBehaviorComposition::title() const
{
    // Depends on the file, not the title, so a composition that was named but not found shows as
    // unknown.
    if (m_compositionFile.isEmpty())
        return QStringLiteral("Unknown Composition %1").arg(m_compositionTitle);
    return m_compositionTitle;
}

bool QMBehaviorComposition::setQuartzComposition(const QString& title)
{
    if (isPlainTitle(title)) {
        // The first folder wins: a file there hides one of the same title in the support folder.
        for (const QString& folder :
            { QMQuartzComposer::compositionsFolder(), SupportPaths::compositionsPath() }) {
            const QString path = QStringLiteral("%1/%2.qtz").arg(folder, title);
            if (QFileInfo(path).isFile()) {
                m_compositionTitle = title;
                m_compositionFile = path;
                // Lets a later failure show its alert again.
                m_didDisplayLoadError = false;
                return true;
            }
        }
    }
    // One alert for a run of failures: updateInspectorView() repeats the lookup on each call while
    // the file is missing, and would otherwise alert each time.
    if (!m_didDisplayLoadError) {
        QMCompositionModule::alertPresenter().showAlert(QStringLiteral("Missing Quartz Composition"),
            QStringLiteral("The Quartz Composition '%1' is missing, it's animation item in the timeline will "
                           "have no effect.")
                .arg(title),
            { QStringLiteral("OK") });
        m_didDisplayLoadError = true;
    }
    // The title is kept without a file, so saving the project does not lose it and a later lookup
    // can still succeed.
    m_compositionTitle = title;
    m_compositionFile.clear();
    return false;
}

void QMBehaviorComposition::initWithDictionary(const Dictionary& dictionary)
{
    QMBehavior::initWithDictionary(dictionary);
    const auto title = dictionary.constFind(kCompositionKey);
    // Values of another type are ignored here and below, which leaves the members as they were.
    if (title != dictionary.constEnd() && title.value().typeId() == QMetaType::QString)
        setQuartzComposition(title.value().toString());
    const auto attributes = dictionary.constFind(kAttributesKey);
    // Saved values replace what is there, and nothing is removed: which ports still exist is
    // settled only when the inspector asks the renderer.
    if (attributes != dictionary.constEnd() && attributes.value().typeId() == QMetaType::QVariantMap)
        updateAttributesFromDictionary(attributes.value().toMap(), nullptr, true, false);
}

Dictionary QMBehaviorComposition::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    // The title is saved, not the path, so the file is looked up anew on loading.
    if (!m_compositionTitle.isEmpty())
        d.insert(kCompositionKey, m_compositionTitle);
    if (!m_attributes.isEmpty())
        d.insert(kAttributesKey, copyDictionary(m_attributes));
    return d;
}

Dictionary QMBehaviorComposition::copyDictionary(const Dictionary& dictionary)
{
    Dictionary copy;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        // Inner dictionaries are rebuilt one level down, the depth at which port entries lie,
        // while other values are copied as they are.
        if (it.value().typeId() == QMetaType::QVariantMap) {
            const Dictionary inner = it.value().toMap();
            Dictionary innerCopy;
            for (auto jt = inner.constBegin(); jt != inner.constEnd(); ++jt)
                innerCopy.insert(jt.key(), jt.value());
            copy.insert(it.key(), innerCopy);
        } else {
            copy.insert(it.key(), it.value());
        }
    }
    return copy;
}

// Merges port descriptions into m_attributes. ignoreKeys names ports to leave out. With
// overwriteValues the source's values are taken too; without it only type, name and range are
// renewed and a stored value stays. removeNonExist then drops entries the source no longer has.
void QMBehaviorComposition::updateAttributesFromDictionary(
    const Dictionary& source, const QStringList* ignoreKeys, bool overwriteValues, bool removeNonExist)
{
    const auto description = source.constFind(descriptionKey);
    if (description != source.constEnd())
        m_compositionDescription = description.value().toString();

    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        const QString& key = it.key();
        if (it.value().typeId() != QMetaType::QVariantMap || (ignoreKeys && ignoreKeys->contains(key)))
            continue;
        const Dictionary port = it.value().toMap();
        const QString type = port.value(portTypeKey).toString();
        if (!isValueType(type))
            continue;
        Dictionary entry = port;
        // If the stored value is "5" and the source now has maximum 20 and value "1", the entry
        // gets maximum 20 and keeps "5". The value is not fitted to the new range here.
        if (!overwriteValues) {
            const Dictionary existing = m_attributes.value(key).toMap();
            const auto data = existing.constFind(dataKey);
            if (data != existing.constEnd())
                entry.insert(dataKey, data.value());
        }
        m_attributes.insert(key, entry);
        // Colours and numbers get a second entry for the value at the end of the behavior. It
        // starts as a copy of the source's port, not of the stored value, and an existing one is
        // kept. On loading, a saved end entry sorts after its base key, so its own turn in the
        // loop replaces this copy.
        const QString endKey = key + endValueSuffix;
        if ((type == typeColor || type == typeNumber) && key != durationInput && !key.endsWith(endValueSuffix)
            && !m_attributes.contains(endKey))
            m_attributes.insert(endKey, port);
    }

    if (removeNonExist) {
        // A separate list of keys, because entries are removed during the loop.
        const QStringList keys = m_attributes.keys();
        for (const QString& key : keys) {
            // An end entry lives or dies with its base port. The duration in seconds and the
            // rendering layer are entries this class adds itself; the source need not have them,
            // so they are exempt.
            const QString base = withoutEndSuffix(key);
            if (base == durationInSecKey || base == renderingLayerKey || source.contains(base))
                continue;
            m_attributes.remove(key);
            // End entries go without a log line, so one lost port is reported once.
            if (base == key)
                qmLog("Input key '%s' in composition '%s' was removed.", qPrintable(key),
                    qPrintable(QFileInfo(m_compositionFile).fileName()));
        }
    }

    // Comes after the removal, so every merge ends with a layer entry. The value "1" is "Centre"
    // in the inspector's menu.
    if (!m_attributes.contains(renderingLayerKey))
        m_attributes.insert(renderingLayerKey,
            Dictionary { { portTypeKey, typeIndex }, { portNameKey, QStringLiteral("Rendering Layer") },
                { portMinimumKey, 0 }, { portMaximumKey, 2 }, { dataKey, QStringLiteral("1") } });
}

bool QMBehaviorComposition::getForKey(
    const QString& key, double& minValue, double& maxValue, const QMCompositionRenderer* renderer) const
{
    // For an unknown key both limits stay untouched, so what the caller put there still holds.
    const auto it = m_attributes.constFind(key);
    if (it == m_attributes.constEnd() || it.value().typeId() != QMetaType::QVariantMap)
        return false;
    const Dictionary entry = it.value().toMap();
    minValue = entry.value(portMinimumKey).toDouble();
    maxValue = entry.value(portMaximumKey).toDouble();
    if (renderer) {
        // An output of the composition can replace the stored limits: "0, 100" gives 0 and 100,
        // while "0", "0,1,2" or "a,b" leave them as stored. Start and end entries share one such
        // output.
        const QString range = withoutEndSuffix(key) + rangeSuffix;
        if (renderer->hasOutput(range)) {
            const QStringList parts = renderer->outputValue(range).toString().split(QLatin1Char(','));
            bool okMin = false;
            bool okMax = false;
            const double low = parts.value(0).trimmed().toDouble(&okMin);
            const double high = parts.value(1).trimmed().toDouble(&okMax);
            if (parts.size() == 2 && okMin && okMax) {
                minValue = low;
                maxValue = high;
            }
        }
    }
    return true;
}

void QMBehaviorComposition::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    if (m_compositionFile.isEmpty())
        return;
    const double seconds = double(m_duration / QMCompositionModule::framesPerSecond());
    // The type is compared as well, so an equal number stored as text or as an integer is still
    // replaced by a double.
    const auto stored = m_attributes.constFind(durationInSecKey);
    // Written only when it changes, so the frame step leaves the dictionary as it is.
    if (stored == m_attributes.constEnd() || stored.value().toDouble() != seconds
        || stored.value().typeId() != QMetaType::Double)
        m_attributes.insert(durationInSecKey, seconds);
    QMLookCamera::forEachHeldObject(*this, objects, fromObject, toObject, time, [&](int i, bool) {
        const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), m_smooth);
        // Gets the addresses of this object's members, not copies. The behavior must therefore
        // outlive any use of them, and setControlValue() edits the very dictionary they point to.
        QMLookCamera::objectAt(objects, i).addQuartzRenderer(&m_compositionFile, &m_attributes, p);
    });
}

QMCompositionRenderer* QMBehaviorComposition::inspectorRenderer() const
{
    if (m_compositionFile.isEmpty())
        return nullptr;
    // Serves only to read keys, attributes and values in this class, so the picture size can be
    // tiny. Callers have to test the result for null.
    return QMQCRenderer::sharedRendererForPath(m_compositionFile, QSizeF(16, 16), this);
}

void QMBehaviorComposition::showBehaviorOptions()
{
    m_optionsTitle = m_compositionTitle.isEmpty() ? QStringLiteral("Composition")
                                                  : QStringLiteral("%1 (Quartz Composition)").arg(title());
    updateInspectorView();
}

bool QMBehaviorComposition::updateInspectorView()
{
    // Emptied before anything can fail: after a false result no controls remain, and
    // setControlValue() refuses every tag.
    m_controls.clear();
    m_attributeTags.clear();
    // Tries the lookup again, in case the file has appeared since.
    if (m_compositionFile.isEmpty())
        setQuartzComposition(m_compositionTitle);
    if (m_compositionFile.isEmpty())
        return false;
    QMCompositionRenderer* renderer = inspectorRenderer();
    if (!renderer) {
        qmLog("Cannot create inspector QCRenderer for file %s.", qPrintable(m_compositionFile));
        return false;
    }
    const QStringList outputs = renderer->outputKeys();
    // Outputs are left out because they cannot be set. Stored values survive, while ports the
    // composition no longer has are dropped.
    updateAttributesFromDictionary(renderer->attributes(), &outputs, false, true);

    QStringList keys = m_attributes.keys();
    // Keys that differ only in case keep the map's order between them, so an unchanged set of keys
    // gets the same tags each time.
    std::stable_sort(keys.begin(), keys.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& key : keys) {
        const QVariant value = m_attributes.value(key);
        // The type test also passes over the duration in seconds, which is a bare number rather
        // than a port entry.
        if (key == imageInput || key == durationInput || value.typeId() != QMetaType::QVariantMap)
            continue;
        const Dictionary entry = value.toMap();
        const QString type = entry.value(portTypeKey).toString();
        // End entries exist only in this class, so the renderer is asked by the base key.
        const QString base = withoutEndSuffix(key);
        const auto data = entry.constFind(dataKey);
        const bool hasData = data != entry.constEnd();
        const QString text = hasData ? data.value().toString() : QString();

        QMCompositionControl control;
        control.key = key;
        // The key joins the tag list only at the foot of the loop, so a port skipped before that
        // uses up no tag.
        control.tag = int(m_attributeTags.size());
        control.label = entry.value(portNameKey, base).toString();
        if (key != base)
            control.label = QStringLiteral("%1 (at end)").arg(control.label);
        if (type == typeColor) {
            control.kind = QMCompositionControl::Kind::ColorWell;
            QList<float> rgba;
            // A missing or unreadable stored colour falls back to the renderer's current input
            // value. The other kinds fall back in the same way.
            control.value
                = hasData && parseColor(text, rgba) ? QVariant::fromValue(rgba) : renderer->inputValue(base);
        } else if (type == typeNumber) {
            control.kind = QMCompositionControl::Kind::Slider;
            getForKey(key, control.minimum, control.maximum, renderer);
            bool ok = false;
            const double number = text.toDouble(&ok);
            control.value = ok ? number : renderer->inputValue(base).toDouble();
        } else if (type == typeBoolean) {
            control.kind = QMCompositionControl::Kind::CheckBox;
            control.value = hasData ? text == QLatin1String("YES") : renderer->inputValue(base).toBool();
        } else if (type == typeIndex) {
            control.kind = QMCompositionControl::Kind::PopUp;
            getForKey(key, control.minimum, control.maximum, renderer);
            const QString titlesKey = key + indexTitlesSuffix;
            // The layer is this class's own entry, so its titles are fixed here and not asked from
            // the renderer.
            if (key == renderingLayerKey) {
                control.items = { QStringLiteral("Back"), QStringLiteral("Centre"), QStringLiteral("Front") };
                control.itemTags = { 0, 1, 2 };
            } else if (renderer->hasOutput(titlesKey)) {
                // Titles "Red,Green,Blue" get the tags 0, 1 and 2; the position is the value.
                control.items = renderer->outputValue(titlesKey).toString().split(QLatin1Char(','));
                for (int i = 0; i < control.items.size(); ++i)
                    control.itemTags << i;
            } else {
                // Without titles the numbers name themselves: limits 2 and 4 give the items 2, 3
                // and 4, with equal tags. A maximum below the minimum gives an empty menu.
                for (int n = int(control.minimum); n <= int(control.maximum); ++n) {
                    control.items << QString::number(n);
                    control.itemTags << n;
                }
            }
            bool ok = false;
            const int chosen = text.toInt(&ok);
            control.value = ok ? chosen : renderer->inputValue(base).toInt();
        } else if (type == typeString) {
            control.kind = QMCompositionControl::Kind::TextField;
            control.value = hasData ? text : renderer->inputValue(base).toString();
        } else {
            continue;
        }
        m_attributeTags << key;
        m_controls.push_back(control);
    }
    return true;
}

// Stores a control's new value as text in its entry, posts a notification and returns the text. An
// unknown tag, a colour without four components or an unknown type returns an empty string, with
// nothing stored or posted.
QString QMBehaviorComposition::setControlValue(int tag, const QVariant& value, bool finalChange)
{
    if (tag < 0 || tag >= m_attributeTags.size())
        return {};
    const QString key = m_attributeTags[tag];
    Dictionary entry = m_attributes.value(key).toMap();
    const QString type = entry.value(portTypeKey).toString();
    QString text;
    if (type == typeColor) {
        const QList<float> rgba = value.value<QList<float>>();
        if (rgba.size() != 4)
            return {};
        // Written with six decimals each, so 0.5 becomes 0.500000. parseColor() gets this text
        // when the controls are next built.
        text = QString::asprintf(
            "{%f,%f,%f,%f}", double(rgba[0]), double(rgba[1]), double(rgba[2]), double(rgba[3]));
    } else if (type == typeString) {
        text = value.toString();
    } else if (type == typeNumber) {
        double low = 0;
        double high = 1;
        getForKey(key, low, high, inspectorRenderer());
        // The limits are put in order first, because std::clamp is undefined when the lower one
        // exceeds the upper: limits 10 and 0 with the value 12 give 10.
        const double number = std::clamp(value.toDouble(), std::min(low, high), std::max(low, high));
        text = QString::number(number);
        // The number may have been clamped, so the control is given what was stored. Controls of
        // other types keep their value until updateInspectorView() runs again.
        for (QMCompositionControl& control : m_controls)
            if (control.tag == tag)
                control.value = number;
    } else if (type == typeBoolean) {
        text = value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    } else if (type == typeIndex) {
        text = QString::asprintf("%d", value.toInt());
    } else {
        return {};
    }
    // Only the value changes; type, name and range stay. It is stored before the notification is
    // posted, so observers read the new one.
    entry.insert(dataKey, text);
    m_attributes.insert(key, entry);
    notificationCenter().post(
        QString::fromLatin1(finalChange ? optionsDidFinalChangeNotification : optionsDidChangeNotification),
        this);
    return text;
}

// Builds the report step by step. A missing renderer or empty attributes end it early with an
// error line, while missing input or output keys are noted and the report goes on.
QString QMBehaviorComposition::rendererDebugInfo() const
{
    QString text = QStringLiteral("Title: %1\n\n").arg(m_compositionTitle);
    text += QStringLiteral("Path: %1\n\n").arg(m_compositionFile);
    const QMCompositionRenderer* renderer = inspectorRenderer();
    if (!renderer)
        return text + QStringLiteral("Error: Can't Load .QTZ File!\n");
    if (renderer->attributes().isEmpty())
        return text + QStringLiteral("Error: Can't Get Attributes!\n");
    const QStringList inputs = renderer->inputKeys();
    if (inputs.isEmpty())
        text += QStringLiteral("Error: Can't Get Input Keys!\n");
    for (const QString& key : inputs)
        text += QStringLiteral("Input Key: %1\n").arg(key);
    text += QLatin1Char('\n');
    const QStringList outputs = renderer->outputKeys();
    if (outputs.isEmpty())
        text += QStringLiteral("Error: Can't Get Output Keys!\n");
    for (const QString& key : outputs)
        text += QStringLiteral("Output Key: %1\n").arg(key);
    return text;
}

void QMBehaviorComposition::showRendererDebugInfo()
{
    QMCompositionModule::alertPresenter().showAlert(
        QStringLiteral("Quartz Composition Debug Info"), rendererDebugInfo(), { QStringLiteral("OK") });
}

void QMBehaviorComposition::showDict(const Dictionary& dictionary) const
{
    // Logs the outer keys only, in the map's sorted order, without values or inner dictionaries.
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        qmLog("- %s", qPrintable(it.key()));
}
