/*
 * Builds a project document for one window: it fills in the services, connects the document to the
 * view, loads the file if there is one and finishes with windowControllerDidLoadNib. Any failure
 * sets error and returns null, which destroys the half-built handle.
 */
#include "app/QMDesktopDocument.h"

#include "document/QMBuiltInBehaviors.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLView.h"

#include <QFile>

std::unique_ptr<QMDesktopDocument> QMDesktopDocument::open(
    const QString& path, const QMDesktopDocumentServices& s, QString& error)
{
    qmRegisterBuiltInBehaviors();
    auto handle = std::unique_ptr<QMDesktopDocument>(new QMDesktopDocument);
    QMDocumentServices services;
    services.timeline.alertPresenter = s.alerts;
    services.timeline.clock = s.clock;
    services.timeline.pasteboard = s.pasteboard;
    // The document gets the address of the handle's own pools; m_pools is declared before
    // m_document, so it is destroyed after it.
    services.timeline.texturePoolProvider = &handle->m_pools;
    services.timeline.openGLView = s.view;
    const int fps = s.framesPerSecond;
    services.timeline.framesPerSecond = [fps] { return fps; };
    services.makerWebAddress = Settings::standardSettings().stringForKey(QStringLiteral("WebSiteAddress"));
    handle->m_document = std::make_unique<QMDocument>(services);
    QMDocument& document = *handle->m_document;
    // Connected before loading, so values set during the load reach the view too. The handlers
    // hold a plain pointer, so the view must outlive the document.
    if (QMOpenGLView* view = s.view) {
        document.timeLineController().setPerspectiveAngleHandler(
            [view](float angle) { view->getPerspectiveAngleFrom(angle); });
        document.setAspectRatioHandler([view](float ratio) { view->setExportMovieAspectRatio(ratio); });
    }
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return nullptr;
        }
        if (!document.loadDataRepresentation(file.readAll(), QMDocument::documentTypeName)) {
            error = QStringLiteral("not a Quillmere project");
            return nullptr;
        }
    }
    if (!document.windowControllerDidLoadNib()) {
        error = QStringLiteral("the project was refused");
        return nullptr;
    }
    return handle;
}
