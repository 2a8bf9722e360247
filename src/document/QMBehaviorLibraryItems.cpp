/*
 * Tells groups from entries by the presence of the "Children" key, which the listing and the drag
 * payload both read.
 */
#include "document/QMBehaviorLibraryItems.h"

#include "foundation/PropertyList.h"

namespace QMBehaviorLibraryItems {

bool isGroup(const Dictionary& item)
{
    return item.contains(QStringLiteral("Children"));
}

QList<Dictionary> children(const Dictionary& item)
{
    QList<Dictionary> list;
    // Children that are not dictionaries are dropped, so the result can be shorter than the stored
    // list.
    for (const QVariant& child : item.value(QStringLiteral("Children")).toList())
        if (child.typeId() == QMetaType::QVariantMap)
            list.append(child.toMap());
    return list;
}

std::optional<QByteArray> writeItems(const QList<Dictionary>& items)
{
    if (items.isEmpty() || isGroup(items.front()))
        return std::nullopt;
    return PropertyList::toXml(items.front());
}

} // namespace QMBehaviorLibraryItems
