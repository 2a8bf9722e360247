// The document's behavior library: the catalogue file, the composition entries and making
// behaviors by class name.
#include "document/QMDocument.h"

#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBehaviorPlugin.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "document/QMPluginLoader.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/SupportPaths.h"
#include "media/QMResources.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kChildren = QStringLiteral("Children");
const QString kTitle = QStringLiteral("Title");
const QString kClass = QStringLiteral("Class");
const QString kType = QStringLiteral("Type");
const QString kCompositionClass = QStringLiteral("QMBehaviorComposition");
const QString kCompositionExtension = QStringLiteral(".qtz");
const QString kPluginsGroupTitle = QStringLiteral("Plug-ins");

// The kind the drop rules read: camera and light animations go to their tracks, every other
// plug-in animation to the layers of a media track.
QString entryTypeOfBehaviorType(int type)
{
    switch (type) {
    case 8:
        return QStringLiteral("Camera");
    case 9:
        return QStringLiteral("Light");
    default:
        return QStringLiteral("Motion");
    }
}

} // namespace

QString QMDocument::catalogueFilePath()
{
    return qmResourcePath(QStringLiteral("AnimationsDictionary.xml"));
}

QStringList QMDocument::compositionFolders()
{
    return QStringList { qmResourcePath(QStringLiteral("Compositions")), SupportPaths::compositionsPath() }
    + SupportPaths::systemFolders(QStringLiteral("Compositions"));
}

// The dictionary is read anew on each call, so entries added by an earlier call do not pile up.
// Compositions go in before plug-ins: they are appended to the group the file lists last, and
// addPluginEntries then puts its own group in front of that one.
void QMDocument::buildBehaviorLibrary()
{
    // Clearing first means that a file which cannot be read, or whose root is not a dictionary,
    // leaves an empty catalogue and not the previous one.
    m_animationsDict.clear();
    const PropertyList::ReadResult read = PropertyList::readFile(catalogueFilePath());
    if (read.ok() && read.value->typeId() == QMetaType::QVariantMap)
        m_animationsDict = read.value->toMap();

    if (m_services.timeline.quartzCompositionsAvailable) {
        QVariantList groups = dict::array(m_animationsDict, kChildren).value_or(QVariantList());
        const QStringList titles = scanCompositionTitles();
        // Without a last group that is a dictionary the titles get no entries, although the scan
        // has already stored them in m_compositionTitles.
        if (!groups.isEmpty() && groups.last().typeId() == QMetaType::QVariantMap) {
            Dictionary last = groups.last().toMap();
            QVariantList entries = dict::array(last, kChildren).value_or(QVariantList());
            for (const QString& title : titles)
                entries << Dictionary { { kTitle, title }, { kClass, kCompositionClass },
                    { kType, QStringLiteral("Composition") } };
            // toMap and the list lookup give copies, so the change is written back level by level:
            // entries into the group, the group into the list, the list into the dictionary.
            last.insert(kChildren, entries);
            groups.last() = last;
            m_animationsDict.insert(kChildren, groups);
        }
    }

    // Prototypes of an earlier build go even when there is no loader now; newBehaviorOfClassName
    // then no longer finds their class names.
    m_behaviors.clear();
    m_behaviors.reserve(32);
    if (m_services.plugins)
        addPluginEntries(*m_services.plugins);
}

// Makes one prototype for each plug-in to learn its title and type, and keeps it in m_behaviors as
// the record that newBehaviorOfClassName searches. It only appends, so the caller must have
// emptied m_behaviors and rebuilt the dictionary before.
void QMDocument::addPluginEntries(const QMPluginLoader& loader)
{
    QVariantList entries;
    for (const QMLoadedPlugin& loaded : loader.plugins()) {
        std::unique_ptr<QMBehaviorPluginInterface> plugin
            = QMBehaviorPluginRegistry().create(loaded.className);
        // A class the registry cannot make gets neither an entry nor a prototype, so the menu data
        // and m_behaviors stay in step.
        if (!plugin)
            continue;
        auto prototype = std::make_unique<QMBehaviorPlugin>();
        prototype->setPlugin(std::move(plugin), loaded.className);
        entries << Dictionary { { kTitle, prototype->title() }, { kClass, loaded.className },
            { kType, entryTypeOfBehaviorType(prototype->behaviorType()) } };
        // The entry above must be built first, since the move leaves prototype null.
        m_behaviors.push_back(std::move(prototype));
    }
    if (entries.isEmpty())
        return;
    // Before the last group, which the compositions fill.
    QVariantList groups = dict::array(m_animationsDict, kChildren).value_or(QVariantList());
    const Dictionary group { { kTitle, kPluginsGroupTitle }, { kChildren, entries } };
    // With three groups the new one goes in at index 2 and the old last group moves to index 3;
    // with no groups it becomes the only one, at index 0.
    groups.insert(groups.isEmpty() ? 0 : groups.size() - 1, group);
    m_animationsDict.insert(kChildren, groups);
}

// Works from file names alone and opens no composition. A title found in two folders is listed
// twice.
QStringList QMDocument::scanCompositionTitles()
{
    QStringList titles;
    titles.reserve(32);
    for (const QString& folder : compositionFolders()) {
        // Only files directly in the folder count; sub-folders are skipped with their contents.
        const QFileInfoList entries
            = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // The ending is compared with case, so "Clock.qtz" counts and "Clock.QTZ" does not.
            if (name.startsWith(QLatin1Char('.')) || name.startsWith(QStringLiteral("__"))
                || !name.endsWith(kCompositionExtension))
                continue;
            // "Clock.qtz" has 9 characters and the extension 4, which leaves the 5 of "Clock".
            titles << name.left(name.size() - kCompositionExtension.size());
        }
    }
    // Being stable, the sort keeps titles that differ only in case in the order of
    // compositionFolders.
    std::stable_sort(titles.begin(), titles.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_compositionTitles = titles;
    return titles;
}

// The behavior registry is asked before the plug-ins, so a plug-in whose class name is also
// registered there is not reached. An empty name gives null silently, an unknown one gives null
// and a log line.
std::unique_ptr<QMBehavior> QMDocument::newBehaviorOfClassName(const QString& className) const
{
    if (className.isEmpty())
        return nullptr;
    if (std::unique_ptr<QMBehavior> behavior = QMBehaviorRegistry().create(className))
        return behavior;

    // Plug-in behaviors are known by their plug-in's class name.
    for (const auto& prototype : m_behaviors) {
        if (prototype->pluginClass() != className)
            continue;
        // The caller owns a new behavior with a plug-in instance of its own; the prototype is only
        // used for matching and stays in the library.
        auto behavior = std::make_unique<QMBehaviorPlugin>();
        behavior->setPlugin(QMBehaviorPluginRegistry().create(className), className);
        return behavior;
    }

    qmLog("Can't create new behavior for class '%s'.", className.toUtf8().constData());
    return nullptr;
}
