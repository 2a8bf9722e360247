/*
 * Maps a Qt key code to the timeline's own key with one stateless switch; modifiers are not looked
 * at, and a code without a case comes back as Other.
 */
#include "ui/timeline/QMKeyTranslation.h"

#include <Qt>

QMKey qmTimeLineKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return QMKey::Delete;
    case Qt::Key_Delete:
        return QMKey::ForwardDelete;
    case Qt::Key_Space:
        return QMKey::Space;
    case Qt::Key_Left:
        return QMKey::LeftArrow;
    case Qt::Key_Right:
        return QMKey::RightArrow;
    case Qt::Key_Up:
        return QMKey::UpArrow;
    case Qt::Key_Down:
        return QMKey::DownArrow;
    case Qt::Key_PageUp:
        return QMKey::PageUp;
    case Qt::Key_PageDown:
        return QMKey::PageDown;
    default:
        return QMKey::Other;
    }
}
