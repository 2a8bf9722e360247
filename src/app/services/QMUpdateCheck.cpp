/*
 * Downloads a short text, reads the number it begins with and offers the update when that number
 * is above the running version. Both routes share fetch(), the size limit and offerUpdate(). The
 * background route is driven by the reply's signals and collects into members; the requested route
 * waits in a local event loop and collects into locals, so the two do not mix their data.
 * m_background is set only while a background download runs, and that keeps a second one from
 * starting.
 */
#include "app/services/QMUpdateCheck.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"
#include "foundation/Workspace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
// Only the leading number matters; a server that sends more is not read further.
constexpr qint64 kMostBytes = 64 * 1024;

// Completes a bare host name with a scheme. Whatever does not give a full address becomes the
// empty URL, which callers take as "not set".
QUrl addressUrl(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

// Reads what has arrived, up to the limit; true once the limit is reached.
bool takeData(QNetworkReply* reply, QByteArray& data)
{
    // Asks only for the room that is left, so the buffer cannot pass the limit: with 60 KB held,
    // at most 4 KB more is read.
    data += reply->read(kMostBytes - data.size());
    return data.size() >= kMostBytes;
}
} // namespace

QMUpdateCheck::Addresses QMUpdateCheck::Addresses::fromSettings(const Settings& settings)
{
    return { settings.stringForKey(QStringLiteral("UpdateInformationAddress")),
        settings.stringForKey(QStringLiteral("DownloadAddress")),
        settings.stringForKey(QStringLiteral("WebSiteAddress")) };
}

QMUpdateCheck::QMUpdateCheck(
    AlertPresenter& alerts, Workspace& workspace, double currentVersion, Addresses addresses, QObject* parent)
    : QObject(parent)
    , m_alerts(alerts)
    , m_workspace(workspace)
    , m_currentVersion(currentVersion)
    , m_addresses(std::move(addresses))
    , m_network(new QNetworkAccessManager(this))
{
}

QMUpdateCheck::~QMUpdateCheck()
{
    // Going away mid-download says nothing.
    if (m_background) {
        // Disconnected first, because abort() emits finished() at once and the handler would then
        // run on an object being destroyed.
        m_background->disconnect(this);
        m_background->abort();
    }
}

double QMUpdateCheck::numberFromText(const QString& text)
{
    // Blanks, a sign, digits with one decimal point; no exponents, hexadecimal or "inf".
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i].isSpace())
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool digits = false, point = false;
    // A second point ends the number: "3.1.4 beta" gives 3.1, and "1e5" gives 1.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // A lone sign or point has no digits and counts as no number.
    if (!digits)
        return 0.0;
    return text.mid(start, i - start).toDouble();
}

double QMUpdateCheck::applicationVersion()
{
    return numberFromText(QCoreApplication::applicationVersion());
}

QNetworkReply* QMUpdateCheck::fetch(const QUrl& url)
{
    QNetworkRequest request(url);
    // A cached copy could keep naming an old version, so the cache is neither read nor filled.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_timeout);
    QNetworkReply* reply = m_network->get(request);
    // The time-out covers the whole download, not only a silence.
    QTimer::singleShot(m_timeout, reply, [reply] {
        // The reply is the timer's context object: if it is deleted sooner, this callback goes
        // with it and the captured pointer is not used.
        if (reply->isRunning())
            reply->abort();
    });
    return reply;
}

bool QMUpdateCheck::startBackgroundCheck(const Settings& settings)
{
    if (settings.boolForKey(QStringLiteral("NoAutoUpgradeCheck")) || m_background)
        return false;
    const QUrl url = addressUrl(m_addresses.updateInformation);
    if (url.isEmpty())
        return false;
    m_versionCheckStr.clear();
    m_backgroundData.clear();
    QNetworkReply* reply = fetch(url);
    m_background = reply;
    m_backgroundFull = false;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // The flag is set before abort(), which emits finished() at once; the handler below must
        // see a full buffer as success, not as a cancelled download.
        if (!m_backgroundFull && takeData(reply, m_backgroundData)) {
            m_backgroundFull = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const bool ok = m_backgroundFull || reply->error() == QNetworkReply::NoError;
        // The last bytes may still be unread when the download ends.
        if (ok && !m_backgroundFull)
            takeData(reply, m_backgroundData);
        // Deleted later, since this code runs inside one of the reply's own signals.
        reply->deleteLater();
        // Cleared before the offer, so backgroundCheckRunning() answers false from there on.
        m_background = nullptr;
        // A failed download leaves the text empty, and finishBackgroundCheck() then stays silent.
        m_versionCheckStr = ok ? QString::fromLatin1(m_backgroundData) : QString();
        m_backgroundData.clear();
        finishBackgroundCheck();
        emit backgroundCheckFinished();
    });
    return true;
}

void QMUpdateCheck::finishBackgroundCheck()
{
    if (m_versionCheckStr.isEmpty())
        return;
    const double offered = numberFromText(m_versionCheckStr);
    // Versions compare as decimal numbers, and an equal one brings no offer. A text without a
    // leading number gives 0 and is dropped here.
    if (offered > 0 && offered > m_currentVersion)
        offerUpdate(offered);
}

void QMUpdateCheck::checkWebForUpdates()
{
    QByteArray data;
    const QUrl url = addressUrl(m_addresses.updateInformation);
    if (!url.isEmpty()) {
        QNetworkReply* reply = fetch(url);
        bool full = false;
        QEventLoop loop;
        connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (!full && takeData(reply, data)) {
                full = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // quit() has no effect on a loop that has not started, so waiting for a reply that is
        // already finished would not end. User input is held back while waiting.
        if (reply->isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Of the three outcomes, a full buffer is kept, a normal end collects the remaining bytes,
        // and a failure drops what arrived, so that part of a number is not taken for a version.
        if (!full && reply->error() == QNetworkReply::NoError)
            takeData(reply, data);
        else if (!full)
            data.clear();
        delete reply;
    }

    const double offered = numberFromText(QString::fromLatin1(data));
    if (data.isEmpty() || !(offered > 0)) {
        m_alerts.showAlert(QStringLiteral("Error"),
            QStringLiteral("Can't access Quillmere web site right now. Try again later."),
            { QStringLiteral("OK") });
    } else if (offered > m_currentVersion) {
        offerUpdate(offered);
    } else {
        m_alerts.showAlert(QStringLiteral("Check for Updates"),
            QStringLiteral("This copy of Quillmere (%1) is up to date.").arg(m_currentVersion, 0, 'f', 2),
            { QStringLiteral("OK") }, {}, Alert::Style::Informational);
    }
}

void QMUpdateCheck::offerUpdate(double offered)
{
    const int answer = m_alerts.showAlert(QStringLiteral("Quillmere Update Available"),
        QStringLiteral(
            "There is a new version (%1) of Quillmere available. Do you wish to download it now, or "
            "go to the Quillmere web site?")
            .arg(offered, 0, 'f', 2),
        { QStringLiteral("Download"), QStringLiteral("Cancel"), QStringLiteral("Goto Site") }, {},
        Alert::Style::Informational);
    // The answer is the button's position: 0 Download, 1 Cancel, 2 Goto Site. Any other answer, or
    // an address that is not set, opens nothing.
    const QString address = answer == 0 ? m_addresses.download
        : answer == 2                   ? m_addresses.webSite
                                        : QString();
    const QUrl url = addressUrl(address);
    if (!url.isEmpty())
        m_workspace.openUrl(url);
}
