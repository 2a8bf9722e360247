#pragma once
// The library outline's items: groups ("Title", "Children") and entries ("Title", "Class",
// "Type"), and the payload of an entry dragged out onto the timeline.
#include "foundation/Dictionary.h"
#include "foundation/PasteboardTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace QMBehaviorLibraryItems {

inline const QString& behaviorPboardType = PasteboardTypes::behavior;

bool isGroup(const Dictionary& item);
QList<Dictionary> children(const Dictionary& item);
// Only the first dragged item counts; a group (or nothing) gives no payload. An entry gives its
// dictionary as an XML property list.
std::optional<QByteArray> writeItems(const QList<Dictionary>& items);

} // namespace QMBehaviorLibraryItems
