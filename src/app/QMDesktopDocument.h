#pragma once
// How the desktop program makes a document for a window: the project with its own texture pools
// and the program's alerts, clock and clipboard, drawing into the window's view.
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "ui/window/QMDocumentHandle.h"

#include <memory>

class AlertPresenter;
class Clock;
class Pasteboard;
class QMOpenGLView;

struct QMDesktopDocumentServices {
    AlertPresenter* alerts = nullptr;
    Clock* clock = nullptr;
    Pasteboard* pasteboard = nullptr;
    QMOpenGLView* view = nullptr;
    int framesPerSecond = 25;
};

class QMDesktopDocument : public QMDocumentHandle {
public:
    // Empty path: a new document. None when the file could not be read or was refused (its
    // alert has been shown); error says why.
    static std::unique_ptr<QMDesktopDocument> open(
        const QString& path, const QMDesktopDocumentServices& services, QString& error);
    QMDocument& document() override { return *m_document; }

private:
    QMDocumentTexturePools m_pools;
    std::unique_ptr<QMDocument> m_document;
};
