#include "document/QMSession.h"

#include "document/QMBuiltInBehaviors.h"
#include "document/QMCompositionModule.h"
#include "foundation/Settings.h"
#include "foundation/SystemClock.h"
#include "media/QMIPhotoController.h"
#include "media/QMImageDecoder.h"
#include "rendering/GLServices.h"
#include "rendering/QMBorder.h"
#include "rendering/QMCompositionClasses.h"
#include "rendering/QMMovieTexture.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTextureOptions.h"
#include "rendering/QMTexturePool.h"
#include "rendering/QMTextureResidency.h"
#include "show/QMLeftTimeLineView.h"
#include "timeline/QMTimeLineController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kWebSiteAddressKey = QStringLiteral("WebSiteAddress");

// What the application posts for every document: the frame-rate preference, the media reload
// around library changes, another document taking the screen, the composition reset.
QStringList applicationWideNames()
{
    return { QString::fromLatin1(QMTimeLineView::framesPerSecondDidChangeNotification),
        QString::fromLatin1(QMLeftTimeLineView::unloadMediaNotification),
        QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification),
        QString::fromLatin1(QMTimeLineController::documentWillGoFullScreenNotification),
        QStringLiteral("QMResetAllTracksNotification"), QStringLiteral("QMDisplayAtPlayheadNotification") };
}

int liveSessions = 0;

// Contexts cannot outlive the application object, and everything drawn lives in this share
// group: the borders' textures go first, then the group, which takes the rest with it.
void releaseGraphics()
{
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    if (!globals.glServices)
        return;
    if (globals.glServices->ensureCurrent()) {
        QMTexturePool::releaseCachedTextures();
        QMBorder::deallocAllBorders(globals);
    }
    globals.glServices.reset();
}

} // namespace

// --- Documents ---

QMSessionDocument::QMSessionDocument(QMSession& session, const Options& options)
    : m_session(&session)
    , m_pools(session.progressPanel(), session.photoLibrary())
    , m_alertHold(session.alertPresenter())
    , m_view(options.view)
    , m_framesPerSecond(options.framesPerSecond == 25 || options.framesPerSecond == 30
              ? options.framesPerSecond
              : QMSession::framesPerSecondPreference())
{
    QMDocumentServices services;
    services.timeline.alertPresenter = &m_alertHold;
    services.timeline.texturePoolProvider = &m_pools;
    services.timeline.notificationCenter = &m_center;
    services.timeline.clock = options.clock;
    services.timeline.pasteboard = options.pasteboard;
    services.timeline.display = options.display;
    const int framesPerSecond = m_framesPerSecond;
    // Read again when the frame-rate preference changes (the session updates it first).
    services.timeline.framesPerSecond = [this] { return m_framesPerSecond; };
    // The alert of a new photo size counts the card's memory as the preferences do.
    services.timeline.warningTextureSize = [] {
        return int(Settings::standardSettings().integerForKey(QStringLiteral("WarningTextureSize")));
    };
    services.timeline.textureMemory
        = [] { return static_cast<long long>(qmOpenGLGlobals().QM_OPENGL_EXTENSIONS.textureMemory); };
    services.timeline.openGLView = m_view;
    services.makerWebAddress = QMSession::makerWebAddress();
    services.plugins = &session.plugins();
    services.timeline.quartzCompositionsAvailable = QMCompositionModule::isLoaded();
    services.timeline.picturesShownSmall = [] { return QMTextureResidency::shared().proxiesDrawn(); };
    // A new photo size: pictures, frames and compositions are all made again at that size.
    services.timeline.releaseAllTextures = [] {
        QMOpenGLGlobals& globals = qmOpenGLGlobals();
        if (globals.glServices && !globals.glServices->ensureCurrent())
            return;
        QMTexturePool::unbindAllTexturesOfAllTexturePools();
        QMBorder::deallocAllBorders(globals);
        if (QMCompositionModule::isLoaded())
            qmDeallocAllCompositions();
    };
    QMCompositionModule::setAlertPresenter(&session.alertPresenter());
    QMCompositionModule::setFramesPerSecond(framesPerSecond);
    m_document = std::make_unique<QMDocument>(services);
    if (QMOpenGLView* view = m_view) {
        // Set before the window is loaded, which applies the file's values.
        m_document->timeLineController().setPerspectiveAngleHandler(
            [view](float angle) { view->setPerspectiveAngle(angle); });
        m_document->setAspectRatioHandler([view](float ratio) { view->setExportMovieAspectRatio(ratio); });
    }
    session.attach(*this);
}

QMSessionDocument::~QMSessionDocument()
{
    if (m_session)
        m_session->detach(*this);
    // The timeline unsubscribes from the center in its destructor.
    m_document.reset();
}

// --- Session ---

QMSession::QMSession(AlertPresenter& alerts, QMProgressPanel* progress, NotificationCenter* applicationCenter)
    : m_alerts(alerts)
    , m_progress(progress)
    , m_applicationCenter(applicationCenter ? *applicationCenter : NotificationCenter::defaultCenter())
{
    ++liveSessions;
    qmRegisterBuiltInBehaviors();
    // Before any other thread: libvips starts with an environment variable set meanwhile.
    QMImageDecoder::initialize();
    // Movies open for their length and size without OpenGL; their frames need it only to draw.
    QMMovieTexture::installMovieOpener(qmOpenGLGlobals());
    for (const QString& name : applicationWideNames())
        m_applicationCenter.addObserver(this, name, nullptr,
            [this](const Notification& notification) { relayToDocuments(notification); });
}

QMSession::~QMSession()
{
    m_applicationCenter.removeObserver(this);
    // The composition module's alerts must not outlive the presenter they were given.
    if (&QMCompositionModule::alertPresenter() == &m_alerts)
        QMCompositionModule::setAlertPresenter(nullptr);
    for (QMSessionDocument* document : m_documents) {
        document->m_center.removeObserver(this);
        document->m_session = nullptr;
        // Its pools must not reach for the library that goes with the session.
        document->m_pools.setPhotoLibrary(nullptr);
    }
    if (m_photoLibrary) {
        m_photoLibrary.reset();
        m_libraryClock.reset();
        QMIPhotoController::setLibraryFolderForThisRun(m_previousLibraryFolder);
    }
    // The last session frees the pictures every pool shared; the share group itself stays for
    // the process (released with the application object). Without one no texture was uploaded.
    if (--liveSessions == 0) {
        QMOpenGLGlobals& globals = qmOpenGLGlobals();
        if (!globals.glServices || globals.glServices->ensureCurrent())
            QMTexturePool::releaseCachedTextures();
    }
}

void QMSession::loadPluginsAtStartup()
{
    m_plugins.loadPluginsAtStartup(Settings::standardSettings());
}

bool QMSession::setUpGraphics()
{
    // One attempt per process: a machine without OpenGL does not get one again.
    static bool attempted = false;
    QMOpenGLGlobals& globals = qmOpenGLGlobals();
    if (!attempted) {
        attempted = true;
        if (!globals.glServices) {
            globals.glServices = GLServices::createForStartup(false);
            if (globals.glServices)
                qAddPostRoutine(releaseGraphics);
        }
        if (globals.glServices) {
            checkOpenGLFeatures();
            QMCompositionModule::loadModule();
        }
    }
    if (!graphicsAvailable())
        return false;
    // Applied on every call, so each session's textures follow the record whatever was set since.
    const QMOpenGLExtensions& features = globals.QM_OPENGL_EXTENSIONS;
    QMTextureOptions options = QMTextureOptions::current();
    options.rectangleTextures = features.rectangleTextures != 0;
    options.textureUnits = features.textureUnits;
    QMTextureOptions::setCurrent(options);
    // Megabytes the whole pictures may hold together; a quarter of the memory unless set.
    const qint64 budget = Settings::standardSettings().integerForKey(QStringLiteral("TextureMemoryBudget"));
    QMTextureResidency::shared().setBudget(
        budget > 0 ? budget * 1024 * 1024 : QMTextureResidency::defaultBudget());
    return true;
}

bool QMSession::graphicsAvailable()
{
    const QMOpenGLGlobals& globals = qmOpenGLGlobals();
    return globals.glServices && globals.openGLFeatureTested;
}

void QMSession::usePhotoLibrary(const QString& folder)
{
    if (!m_photoLibrary)
        m_previousLibraryFolder = QMIPhotoController::libraryFolderForThisRun();
    m_photoLibrary.reset();
    QMIPhotoController::setLibraryFolderForThisRun(folder);
    if (!m_libraryClock)
        m_libraryClock = std::make_unique<SystemClock>();
    // Posts to the application center, from where the library relays reach the documents.
    m_photoLibrary = std::make_unique<QMIPhotoController>(*m_libraryClock, &m_applicationCenter);
    for (QMSessionDocument* document : m_documents)
        document->m_pools.setPhotoLibrary(m_photoLibrary.get());
}

std::unique_ptr<QMSessionDocument> QMSession::newDocument(const QMSessionDocument::Options& options)
{
    std::unique_ptr<QMSessionDocument> document(new QMSessionDocument(*this, options));
    document->document().windowControllerDidLoadNib();
    return document;
}

std::unique_ptr<QMSessionDocument> QMSession::openDocument(
    const QString& path, const QMSessionDocument::Options& options, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    const QByteArray data = file.readAll();
    std::unique_ptr<QMSessionDocument> document = newDocument(options);
    document->m_filePath = QFileInfo(path).absoluteFilePath();
    document->document().setFileName(document->m_filePath);
    // Media named by relative paths lie beside the project, wherever the program was started.
    document->m_pools.setBaseFolder(options.mediaFolder.isEmpty()
            ? QFileInfo(path).absolutePath()
            : QFileInfo(options.mediaFolder).absoluteFilePath());
    document->m_alertHold.setHolding(options.holdImportAlerts);
    if (!document->document().loadDataRepresentation(data, QMDocument::documentTypeName)) {
        error = QStringLiteral("%1 could not be opened").arg(path);
        return nullptr;
    }
    return document;
}

int QMSession::framesPerSecondPreference()
{
    return Settings::standardSettings().integerForKey(QStringLiteral("FramesPerSecond")) == 30 ? 30 : 25;
}

QString QMSession::makerWebAddress()
{
    return Settings::standardSettings().stringForKey(kWebSiteAddressKey);
}

void QMSession::attach(QMSessionDocument& document)
{
    m_documents.push_back(&document);
    // A document going full screen stops the others from playing.
    document.m_center.addObserver(this,
        QString::fromLatin1(QMTimeLineController::documentWillGoFullScreenNotification), nullptr,
        [this](const Notification& notification) {
            if (!m_relaying)
                m_applicationCenter.post(notification);
        });
}

void QMSession::detach(QMSessionDocument& document)
{
    document.m_center.removeObserver(this);
    std::erase(m_documents, &document);
}

void QMSession::relayToDocuments(const Notification& notification)
{
    // Every open document takes the new frame rate before its timeline hears of it.
    if (notification.name == QString::fromLatin1(QMTimeLineView::framesPerSecondDidChangeNotification)) {
        const int rate = framesPerSecondPreference();
        QMCompositionModule::setFramesPerSecond(rate);
        for (QMSessionDocument* document : m_documents)
            document->m_framesPerSecond = rate;
    }
    m_relaying = true;
    // Copied: an observer may close a document.
    const std::vector<QMSessionDocument*> documents = m_documents;
    for (QMSessionDocument* document : documents)
        if (std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
            document->m_center.post(notification);
    m_relaying = false;
}
