/*
 * Moves a project between its property list form and the live objects: the timeline controller,
 * the window geometry, the export size and the soundtrack. Loading has two halves that may come in
 * either order, the bytes and the window set-up; whichever comes second applies the file. All
 * tests that can refuse a file run before the first change to the document, and a refusal shows an
 * alert and closes the window. Saving gathers the same parts into one dictionary, writes it, and
 * only then resets the undo state.
 */
#include "document/QMDocument.h"

#include "animation/QMTrackTimedData.h"
#include "foundation/AlertPresenter.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "show/QMLeftTimeLineView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

const QString QMDocument::documentTypeName = QStringLiteral("quillmere");

namespace {

const QString kFileFormatVersion = QStringLiteral("FileFormatVersion");
const QString kWindowFrame = QStringLiteral("WindowFrame");
const QString kTopHeight = QStringLiteral("TopHeight");
const QString kMovieExportSize = QStringLiteral("MovieExportSize");
const QString kSoundtrackFiles = QStringLiteral("SoundtrackFiles");
const QString kSoundtrackStartFrame = QStringLiteral("SoundtrackStartFrame");
const QString kSoundtrackVolume = QStringLiteral("SoundtrackVolume");
const QString kSoundtrackFadeOut = QStringLiteral("SoundtrackFadeOut");
const QString kSoundtrackLoop = QStringLiteral("SoundtrackLoop");
const QString kWorkspaceViewTopZoom = QStringLiteral("WorkspaceViewTopZoom");
const QString kWorkspaceViewLeftZoom = QStringLiteral("WorkspaceViewLeftZoom");

// The split view keeps this much of the window below the upper pane.
constexpr double lowerPaneReserve = 130;

// Also turns away NaN and infinity, which a damaged or hand-edited number text can produce.
bool usableLength(double value)
{
    return std::isfinite(value) && value > 0;
}

// Reals beyond float range would turn into infinities that no file can hold.
bool fitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

// The first thing in a project that the track model cannot hold, as words for the alert;
// empty when everything fits. Tracks beyond the count are never read, so they do not matter.
QString firstLimitExceeded(const Dictionary& d)
{
    // A missing count reads as 0, so a project without tracks passes.
    const qint64 numTracks = dict::integer(d, QStringLiteral("NumberOfTracks")).value_or(0);
    // Tested before the loop, which also bounds the loop: a huge count in the file cannot keep it
    // running.
    if (numTracks > QMMaxTracks)
        return QStringLiteral("has %1 tracks").arg(numTracks);
    for (qint64 t = 0; t < numTracks; ++t) {
        const Dictionary track
            = dict::dictionary(d, QStringLiteral("Track %1").arg(t)).value_or(Dictionary());
        const qint64 layers = dict::integer(track, QMLeftTimeLineView::keyNumberOfLayers).value_or(0);
        // Keys count tracks from 0 but the alert counts from 1: too many layers under "Track 0"
        // are reported for track 1.
        if (layers > QMMaxLayers)
            return QStringLiteral("has %1 layers in track %2").arg(layers).arg(t + 1);
    }
    return {};
}

} // namespace

QMDocument::QMDocument(const QMDocumentServices& services)
    : m_services(services)
{
    // A copy is completed here and handed to the controller; m_services keeps what the caller
    // gave, gaps included.
    QMTimeLineServices timeline = m_services.timeline;
    timeline.undoManager = &m_undoManager;
    if (!timeline.newBehaviorOfClassName)
        timeline.newBehaviorOfClassName
            = [this](const QString& className) { return newBehaviorOfClassName(className); };
    // Without a view from the caller the document owns a headless one. It is declared before the
    // controller in the class, so it outlives the controller that holds the plain pointer.
    if (!timeline.openGLView) {
        m_headlessView = std::make_unique<QMHeadlessSceneView>();
        timeline.openGLView = m_headlessView.get();
    }
    m_openGLView = timeline.openGLView;
    m_timeLineController = std::make_unique<QMTimeLineController>(timeline);
    // Only the document's own view is wired up here; for a view from outside, the aspect ratio
    // handler stays empty until setAspectRatioHandler is called.
    if (QMHeadlessSceneView* view = m_headlessView.get()) {
        m_timeLineController->setPerspectiveAngleHandler(
            [view](float angle) { view->setPerspectiveAngle(angle); });
        m_aspectRatioHandler = [view](float ratio) { view->setAspectRatio(ratio); };
    }
}

QMDocument::~QMDocument()
{
    // The track commands registered with this manager target the timeline that goes first.
    m_undoManager.removeAllActions();
    m_timeLineController.reset();
}

void QMDocument::setMovieExportSize(const QSizeF& size)
{
    m_movieExportSize = size;
    exportAspectRatioDidChange();
}

void QMDocument::exportAspectRatioDidChange()
{
    // The ratio is width over height, 1.5 for 360 x 240. A height of 0 would divide by zero, so
    // the handler is not called and keeps its last ratio.
    if (m_aspectRatioHandler && m_movieExportSize.height() != 0)
        m_aspectRatioHandler(static_cast<float>(m_movieExportSize.width() / m_movieExportSize.height()));
}

void QMDocument::closeWindow()
{
    // Set before the handler runs, so windowWasClosed already answers true inside it, and also
    // when no handler was given.
    m_windowClosed = true;
    if (m_closeWindow)
        m_closeWindow();
}

// --- Opening ---

bool QMDocument::loadDataRepresentation(const QByteArray& data, const QString& type)
{
    if (type != documentTypeName)
        return false;
    // Kept in the member because the window may not be set up yet; loadDataFrom then does nothing
    // and windowControllerDidLoadNib applies the bytes later.
    m_dataFromFile = data;
    return loadDataFrom(m_dataFromFile);
}

bool QMDocument::readFromFile(const QString& path, const QString& type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Set first: the alerts of a refused file name it.
    const QString previous = m_fileName;
    m_fileName = path;
    // A refusal puts the earlier name back. Before the window is set up the data only waits, which
    // counts as success, so the new name stays.
    if (!loadDataRepresentation(file.readAll(), type)) {
        m_fileName = previous;
        return false;
    }
    return true;
}

bool QMDocument::windowControllerDidLoadNib()
{
    buildBehaviorLibrary();
    setMovieExportSize(QSizeF(360, 240));
    m_timeLineController->setPerspectiveAngle(m_timeLineController->perspectiveAngle());
    m_window.topWorkspaceCamera = { 0, 0, 20, 90, 0, 0, 45 };
    m_window.leftWorkspaceCamera = { 0, 0, 20, 0, 90, 0, 45 };
    m_undoManager.removeAllActions();
    // Must be set before the waiting file is applied: loadDataFrom returns true without doing
    // anything while this is false.
    m_windowLoaded = true;
    if (m_dataFromFile && !loadDataFrom(m_dataFromFile))
        return false;
    return true;
}

bool QMDocument::loadDataFrom(const std::optional<QByteArray>& data)
{
    // Nothing to apply yet is no error, which lets either half of opening come first.
    if (!data || !m_timeLineController || !m_windowLoaded)
        return true;

    const PropertyList::ReadResult read = PropertyList::read(*data);
    const QString file = m_fileName.isEmpty()
        ? QStringLiteral("This file")
        : QStringLiteral("The file \"%1\"").arg(QFileInfo(m_fileName).fileName());
    // Data that is no property list at all was written by an older version in its own format;
    // one that starts as a property list and breaks off is damaged, which is worth saying.
    if (!read.ok() && PropertyList::hasPropertyListHeader(*data)) {
        // Both texts go in with one arg call, so a "%2" in the file name is not taken for a
        // placeholder.
        return refuseFile(QStringLiteral("This Quillmere file is damaged."),
            QStringLiteral("%1 could not be read: %2.").arg(file, read.error));
    }
    // Otherwise a parse error leaves no dictionary: every key then reads as missing.
    const Dictionary d
        = read.ok() && read.value->typeId() == QMetaType::QVariantMap ? read.value->toMap() : Dictionary();

    // A missing version reads as 0 and so counts as older. Data that is no property list ends up
    // here too, through the empty dictionary.
    const qint64 version = dict::integer(d, kFileFormatVersion).value_or(0);
    const QString& web = m_services.makerWebAddress;
    if (version < fileFormatVersion) {
        QString message = QStringLiteral("This file was created by an older version of Quillmere, please use "
                                         "Quillmere 2 to open it.");
        if (!web.isEmpty())
            message += QStringLiteral(" You can download Quillmere 2 at %1.").arg(web);
        return refuseFile(QStringLiteral("This is a Quillmere 2 file."), message);
    }
    if (version > fileFormatVersion) {
        QString message = QStringLiteral("It seems this file was created by a newer version of Quillmere.");
        if (!web.isEmpty())
            message += QStringLiteral(" Go check out %1 for updates.").arg(web);
        return refuseFile(QStringLiteral("This file has an unknown Quillmere format."), message);
    }
    // The last test that can refuse the file; from here on the document is changed step by step
    // with no way back.
    if (const QString exceeded = firstLimitExceeded(d); !exceeded.isEmpty()) {
        return refuseFile(QStringLiteral("This project is too large."),
            QStringLiteral("%1 %2. Quillmere holds at most %3 tracks of at most %4 layers each.")
                .arg(file, exceeded)
                .arg(QMMaxTracks)
                .arg(QMMaxLayers));
    }

    applyWindowGeometry(d);

    if (const auto text = dict::string(d, kMovieExportSize)) {
        // An export needs a picture: a size that is not positive leaves the old one.
        const QSizeF size = QMSizeFromString(*text);
        if (usableLength(size.width()) && usableLength(size.height()))
            m_movieExportSize = size;
    }
    // Called whether or not the file had a usable size, so the view's ratio always matches the
    // size now in force.
    exportAspectRatioDidChange();
    readSoundtrack(d);

    m_timeLineController->initWithDictionary(d);
    // Released last: data may refer to this very member, so resetting it earlier would pull the
    // bytes away while they are still in use.
    m_dataFromFile.reset();
    return true;
}

// Starts from a default soundtrack and replaces the old one as a whole, so a project without these
// keys ends up without music instead of keeping that of the document before.
void QMDocument::readSoundtrack(const Dictionary& d)
{
    // Values of the wrong kind read as missing; entries that are not names are passed over.
    QMSoundtrack soundtrack;
    for (const QVariant& entry : dict::array(d, kSoundtrackFiles).value_or(QVariantList())) {
        if (entry.typeId() == QMetaType::QString && !entry.toString().isEmpty())
            soundtrack.files << entry.toString();
    }
    // The range is checked on the 64-bit value before it is narrowed to int; a negative or too
    // large start leaves the default.
    if (const auto start = dict::integer(d, kSoundtrackStartFrame);
        start && *start >= 0 && *start <= std::numeric_limits<int>::max())
        soundtrack.startFrame = int(*start);
    // A finite volume out of range is pulled to the nearest end, 1.7 to 1 and -0.5 to 0, while NaN
    // or infinity leaves the default.
    if (const auto volume = dict::real(d, kSoundtrackVolume); volume && std::isfinite(*volume))
        soundtrack.volume = std::clamp(*volume, 0.0, 1.0);
    if (const auto fade = dict::real(d, kSoundtrackFadeOut); fade && std::isfinite(*fade) && *fade >= 0)
        soundtrack.fadeOutSeconds = *fade;
    soundtrack.loop = dict::boolean(d, kSoundtrackLoop).value_or(false);
    m_soundtrack = soundtrack;
}

// Opening a file assigns m_soundtrack directly and does not pass through here, so the handler
// hears only of changes made by this call.
void QMDocument::setSoundtrack(const QMSoundtrack& soundtrack)
{
    m_soundtrack = soundtrack;
    if (m_soundtrackHandler)
        m_soundtrackHandler();
}

QMSoundtrack QMDocument::resolvedSoundtrack() const
{
    QMSoundtrack resolved = m_soundtrack;
    // A document without a file has no folder yet, so its relative names are taken from the
    // current directory.
    const QDir folder = m_fileName.isEmpty() ? QDir::current() : QFileInfo(m_fileName).absoluteDir();
    // Works on a copy, so the project keeps its relative names. With the project in /home/a/show,
    // "../music/b.ogg" becomes /home/a/music/b.ogg; an absolute name only has its path tidied.
    for (QString& file : resolved.files)
        file = QDir::cleanPath(folder.absoluteFilePath(file));
    return resolved;
}

// The presenter may be missing, and then the window closes without an alert. The result is always
// false, so a caller can return this call directly.
bool QMDocument::refuseFile(const QString& title, const QString& message)
{
    if (AlertPresenter* alerts = m_services.timeline.alertPresenter)
        alerts->showAlert(title, message, { QStringLiteral("Cancel") });
    closeWindow();
    return false;
}

void QMDocument::applyWindowGeometry(const Dictionary& d)
{
    // Size only: the window stays where it is. A missing or unusable size keeps the current one.
    const QRectF stored = QMRectFromString(dict::string(d, kWindowFrame).value_or(QString()));
    double width = stored.width();
    double height = stored.height();
    // Width and height are limited separately by every screen: with 1920 x 1080 and 1280 x 1024
    // attached, the window gets at most 1280 x 1024.
    for (const QSizeF& screen : m_services.screenSizes) {
        width = std::min(width, screen.width());
        height = std::min(height, screen.height());
    }
    if (usableLength(width) && usableLength(height))
        m_window.frame.setSize(QSizeF(width, height));

    // Comes after the frame has its new size, because the test below measures against that height.
    // At 768 high a stored pane height must stay under 638.
    if (const auto topHeight = dict::real(d, kTopHeight); topHeight && std::isfinite(*topHeight)) {
        const double delta = *topHeight - m_window.upperPaneHeight;
        if (m_window.frame.height() - lowerPaneReserve > *topHeight) {
            QRectF& lower = m_window.lowerPane;
            // The divider moves while the lower pane's bottom edge stays: going from 500 to 400
            // gives a delta of -100 and turns y 500, height 268 into y 400, height 368.
            lower = QRectF(lower.x(), lower.y() + delta, lower.width(), lower.height() - delta);
            m_window.upperPaneHeight = *topHeight;
        }
    }

    if (const auto z = dict::real(d, kWorkspaceViewTopZoom); z && fitsFloat(*z))
        m_window.topWorkspaceCamera.z = static_cast<float>(*z);
    // The slider holds the negated camera distance, so z 20 stands at -20. It is set even when the
    // file has no zoom, to agree with the camera that was kept.
    m_window.topZoomSlider = -m_window.topWorkspaceCamera.z;
    if (const auto z = dict::real(d, kWorkspaceViewLeftZoom); z && fitsFloat(*z))
        m_window.leftWorkspaceCamera.z = static_cast<float>(*z);
    m_window.leftZoomSlider = -m_window.leftWorkspaceCamera.z;
}

// --- Saving ---

Dictionary QMDocument::encodedDictionary() const
{
    // The timeline's dictionary is the base, and the document's keys join it at the same top
    // level, where loadDataFrom looks for both.
    Dictionary d = m_timeLineController->encodedDictionary();
    d.insert(kFileFormatVersion, qint64(fileFormatVersion));
    d.insert(kTopHeight, m_window.upperPaneHeight);
    d.insert(kWindowFrame, QMStringFromRect(m_window.frame));
    d.insert(kMovieExportSize, QMStringFromSize(m_movieExportSize));
    // Without music none of the five keys is written, and readSoundtrack turns their absence back
    // into an empty soundtrack.
    if (!m_soundtrack.isEmpty()) {
        d.insert(kSoundtrackFiles, QVariant(m_soundtrack.files).toList());
        d.insert(kSoundtrackStartFrame, qint64(m_soundtrack.startFrame));
        d.insert(kSoundtrackVolume, m_soundtrack.volume);
        d.insert(kSoundtrackFadeOut, m_soundtrack.fadeOutSeconds);
        d.insert(kSoundtrackLoop, m_soundtrack.loop);
    }
    d.insert(kWorkspaceViewTopZoom, double(m_window.topWorkspaceCamera.z));
    d.insert(kWorkspaceViewLeftZoom, double(m_window.leftWorkspaceCamera.z));
    return d;
}

std::optional<QByteArray> QMDocument::dataRepresentationOfType(const QString& type) const
{
    if (type != documentTypeName) {
        qmLog("Unknown Document type");
        return std::nullopt;
    }
    QString error;
    std::optional<QByteArray> data = PropertyList::toXml(encodedDictionary(), &error);
    if (!data)
        qmLog("QMDocument: the project could not be serialised: %s", error.toUtf8().constData());
    return data;
}

bool QMDocument::writeToFile(const QString& path, const QString& type, QString* error)
{
    // Serialising comes before the file is touched, so a project that cannot be turned into bytes
    // leaves the old file alone.
    const std::optional<QByteArray> data = dataRepresentationOfType(type);
    if (!data) {
        if (error)
            *error = QStringLiteral("the project could not be serialised");
        return false;
    }
    if (!AtomicFile::write(path, *data, error))
        return false;
    // Reached only after a successful write. The history goes first and the saved mark follows, so
    // the mark belongs to the emptied history.
    m_undoManager.removeAllActions();
    // What is on disk is now the document: it is no longer edited.
    m_undoManager.markSaved();
    m_fileName = path;
    return true;
}

// --- Size texts ---

QString QMStringFromSize(const QSizeF& size)
{
    // %g keeps six significant digits and drops trailing zeros: 360 is written as 360, and 1234567
    // as 1.23457e+06, a form the reader's pattern accepts.
    return QString::asprintf("{%g, %g}", size.width(), size.height());
}

QSizeF QMSizeFromString(const QString& text)
{
    // Looks only for numbers and ignores braces, commas and spaces. Signs, a leading point and
    // exponents are understood, so "{1e3, .5}" reads as 1000 and 0.5. The expression is static and
    // compiled once.
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[2] = { 0, 0 };
    int found = 0;
    // Stops after two numbers, which keeps the index within the array; more numbers in the text
    // are ignored. Text without numbers gives 0 x 0, which loadDataFrom turns down as an export
    // size.
    for (auto it = number.globalMatch(text); it.hasNext() && found < 2;)
        values[found++] = it.next().captured(0).toDouble();
    return QSizeF(values[0], values[1]);
}
