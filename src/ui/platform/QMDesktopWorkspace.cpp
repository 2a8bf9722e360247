/*
 * Hands a URL to the desktop's handler, refusing invalid ones first.
 */
#include "ui/platform/QMDesktopWorkspace.h"

#include <QDesktopServices>

bool QMDesktopWorkspace::openUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
