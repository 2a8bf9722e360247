/*
 * Runs the update check against a small web server on the loopback address and watches what the
 * user would see and what would be opened. An answer travels from the server through the check's
 * number parsing to a comparison with the current version, 3.0 by default, then to a recorded
 * alert, and from the chosen button to a recorded URL. Background checks finish later, through a
 * signal, and stay quiet unless a newer version is found; manual checks have shown their alert by
 * the time they return. Server and check share one thread, so the server can answer only while an
 * event loop runs.
 */
#include "app/services/QMUpdateCheck.h"

#include "support/RecordingAlertPresenter.h"
#include "support/RecordingWorkspace.h"
#include "support/ScopedTestSettings.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A loopback web server that answers every request with one text (or keeps silent).
class VersionServer {
public:
    explicit VersionServer(QByteArray body, int status = 200)
        : m_body(std::move(body))
        , m_status(status)
    {
        // No port is given, so the system picks a free one; address() is valid only after this
        // call.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is not parsed: bytes that arrive count as one request, which
                    // suits a small GET that comes in one piece.
                    socket->readAll();
                    ++requests;
                    // The socket stays open without an answer, so the client has to give up by its
                    // own timeout.
                    if (silent)
                        return;
                    const QByteArray reason = m_status == 200 ? "OK" : "Not Found";
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " " + reason
                        + "\r\nContent-Type: text/plain\r\nContent-Length: "
                        + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    // Closes only after the written bytes have gone out, so the answer is not cut
                    // short.
                    socket->disconnectFromHost();
                });
                // Deletion is put off to the event loop because the socket is still emitting its
                // signal here.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/version.txt").arg(m_server.serverPort());
    }

    int requests = 0;
    bool silent = false;

private:
    QTcpServer m_server;
    QByteArray m_body;
    int m_status;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // Keeps a proxy set in the environment from taking the loopback requests. The variable holds
    // for the whole process, not just for this fixture.
    UpdateCheckTest() { qputenv("no_proxy", "127.0.0.1,localhost"); }

    std::unique_ptr<QMUpdateCheck> make(const QString& address, double current = 3.0)
    {
        // The check works with the fixture's alerts and workspace. They outlive it because the
        // tests hold the check in a local variable or a temporary, which goes before the fixture's
        // members do.
        auto check = std::make_unique<QMUpdateCheck>(alerts, workspace, current,
            QMUpdateCheck::Addresses {
                address, "https://download.example/quillmere", "https://www.example/" });
        check->setTimeout(2000);
        return check;
    }

    // Runs the event loop until the background check reports (a guard ends a hung check).
    static bool waitForBackground(QMUpdateCheck& check)
    {
        bool finished = false;
        QEventLoop loop;
        // Call this directly after starting the check: a signal sent before this connection exists
        // would be missed and the wait would run into the guard. The loop is the context object,
        // so the connection ends with it and the captured locals are not used after the return.
        QObject::connect(&check, &QMUpdateCheck::backgroundCheckFinished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        // Still false when the guard timer ended the loop instead of the signal.
        return finished;
    }

    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    RecordingWorkspace workspace;
};

TEST(UpdateCheckNumbers, LeadingDecimalNumberOrZero)
{
    // The number is plain decimal: "1e5" stops at the e and gives 1, and "3.1.2" stops at the
    // second point and gives 3.1. Text such as "inf", "nan" or "0x10", which a C number parser may
    // accept, gives 0.
    const std::pair<const char*, double> cases[] = { { "3.1", 3.1 }, { "  3.10 beta\n", 3.1 }, { "3", 3.0 },
        { ".5", 0.5 }, { "3.1.2", 3.1 }, { "1e5", 1.0 }, { "-1", -1.0 }, { "+2.5", 2.5 }, { "abc 3.1", 0.0 },
        { "", 0.0 }, { ".", 0.0 }, { "inf", 0.0 }, { "nan", 0.0 }, { "0x10", 0.0 } };
    for (const auto& [text, number] : cases)
        EXPECT_DOUBLE_EQ(QMUpdateCheck::numberFromText(text), number) << text;
}

TEST_F(UpdateCheckTest, BackgroundCheckOffersANewerVersionAndDownloads)
{
    VersionServer server("3.1\nWhat is new: everything\n");
    auto check = make(server.address());
    // Answers are button indexes: 0 is Download, 1 Cancel and 2 Goto Site, in the order of the
    // list checked below.
    alerts.scriptAnswers({ 0 });
    ASSERT_TRUE(check->startBackgroundCheck(settings.settings()));
    ASSERT_TRUE(waitForBackground(*check));
    // The whole answer is kept, although only its leading number decides.
    EXPECT_EQ(check->versionCheckStr(), "3.1\nWhat is new: everything\n");
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const Alert& alert = *alerts.lastAlert();
    EXPECT_EQ(alert.title, "Quillmere Update Available");
    EXPECT_EQ(alert.message,
        "There is a new version (3.10) of Quillmere available. Do you wish to download it now, or go to the "
        "Quillmere web site?");
    EXPECT_EQ(alert.buttons, (QStringList { "Download", "Cancel", "Goto Site" }));
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened[0], QUrl("https://download.example/quillmere"));
    EXPECT_EQ(server.requests, 1);
}

TEST_F(UpdateCheckTest, BackgroundCheckIsQuietForTheSameVersionTextWithoutNumberAndFailures)
{
    // Against the current 3.0 these are the same version, an older one, and a text that reads as
    // 0.
    for (const QByteArray& body : { QByteArray("3.0\n"), QByteArray("2.9"), QByteArray("no number here") }) {
        VersionServer server(body);
        auto check = make(server.address());
        ASSERT_TRUE(check->startBackgroundCheck(settings.settings()));
        ASSERT_TRUE(waitForBackground(*check));
        EXPECT_EQ(check->versionCheckStr(), QString::fromLatin1(body));
        EXPECT_EQ(server.requests, 1);
    }
    {
        // 9.9 would be newer, so it is the 404 status alone that keeps this check quiet; the body
        // of an error answer is not stored.
        VersionServer missing("9.9", 404);
        auto check = make(missing.address());
        ASSERT_TRUE(check->startBackgroundCheck(settings.settings()));
        ASSERT_TRUE(waitForBackground(*check));
        EXPECT_TRUE(check->versionCheckStr().isEmpty());
    }
    {
        // Listening and closing again yields a port on which nobody listens, so the connection is
        // refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        auto check = make(address);
        ASSERT_TRUE(check->startBackgroundCheck(settings.settings()));
        ASSERT_TRUE(waitForBackground(*check));
        EXPECT_TRUE(check->versionCheckStr().isEmpty());
    }
    // The recorders are shared by all the checks above, so this covers them together.
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_TRUE(workspace.opened.empty());
}

TEST_F(UpdateCheckTest, NoBackgroundCheckWhenSwitchedOffOrWithoutAddress)
{
    // The server offers a newer version, so a check that did start would leave a trace.
    VersionServer server("3.1");
    settings.settings().setBool(true, "NoAutoUpgradeCheck");
    EXPECT_FALSE(make(server.address())->startBackgroundCheck(settings.settings()));
    settings.settings().setBool(false, "NoAutoUpgradeCheck");
    EXPECT_FALSE(make(QString())->startBackgroundCheck(settings.settings()));
    EXPECT_FALSE(make("   ")->startBackgroundCheck(settings.settings()));
    // Gives a request that was started by mistake the chance to arrive before the count is read.
    QEventLoop().processEvents();
    EXPECT_EQ(server.requests, 0);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(UpdateCheckTest, AddressesComeFromSettings)
{
    settings.settings().setString("http://updates.example/v.txt", "UpdateInformationAddress");
    settings.settings().setString("http://updates.example/get", "DownloadAddress");
    settings.settings().setString("http://www.example", "WebSiteAddress");
    const QMUpdateCheck::Addresses a = QMUpdateCheck::Addresses::fromSettings(settings.settings());
    EXPECT_EQ(a.updateInformation, "http://updates.example/v.txt");
    EXPECT_EQ(a.download, "http://updates.example/get");
    EXPECT_EQ(a.webSite, "http://www.example");
    // A settings file that does not exist yields an empty address, which switches the background
    // check off.
    EXPECT_TRUE(QMUpdateCheck::Addresses::fromSettings(Settings(settings.filePath() + ".none"))
                    .updateInformation.isEmpty());
}

TEST_F(UpdateCheckTest, ManualCheckOffersTheUpdateAndGoesToTheSite)
{
    VersionServer server("3.1");
    // The first check answers Goto Site, the second Cancel.
    alerts.scriptAnswers({ 2, 1 });
    auto check = make(server.address());
    // No event loop is started here: the call itself must process events while it waits, or the
    // server in the same thread could not answer.
    check->checkWebForUpdates();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "Quillmere Update Available");
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened[0], QUrl("https://www.example/"));
    check->checkWebForUpdates(); // Cancel opens nothing
    EXPECT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(server.requests, 2);
}

TEST_F(UpdateCheckTest, ManualCheckReportsUpToDate)
{
    VersionServer server("3.0\n");
    make(server.address())->checkWebForUpdates();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, "Check for Updates");
    // The version shown is the running copy's, with two decimals. The background check says
    // nothing in this case.
    EXPECT_EQ(alerts.lastAlert()->message, "This copy of Quillmere (3.00) is up to date.");
    EXPECT_EQ(alerts.lastAlert()->effectiveButtons(), QStringList { "OK" });
}

TEST_F(UpdateCheckTest, ManualCheckReportsTheAccessErrorForNoNumberNoAddressNoAnswerOrAnHttpError)
{
    VersionServer words("the newest version is great");
    // A real "0.0" cannot be told from a text without a number, since both read as 0; both count
    // as a failed access.
    VersionServer zero("0.0");
    VersionServer missing("9.9", 404);
    VersionServer silent("3.1");
    silent.silent = true;
    for (const QString& address :
        { words.address(), zero.address(), missing.address(), silent.address(), QString() }) {
        // Cleared for each address so that the count below belongs to one check.
        alerts.clear();
        auto check = make(address);
        // Replaces the 2000 set by make(), which keeps the wait for the silent server short.
        check->setTimeout(300);
        check->checkWebForUpdates();
        ASSERT_EQ(alerts.alerts().size(), 1u) << qPrintable(address);
        EXPECT_EQ(alerts.lastAlert()->title, "Error");
        EXPECT_EQ(alerts.lastAlert()->message, "Can't access Quillmere web site right now. Try again later.");
    }
    // The silent server did receive its request, so that error came from the missing answer and
    // not from a failed connection.
    EXPECT_EQ(silent.requests, 1);
    EXPECT_TRUE(workspace.opened.empty());
}

TEST_F(UpdateCheckTest, OnlyTheStartOfAHugeAnswerIsRead)
{
    VersionServer server("4.5 " + QByteArray(1 << 20, 'x'));
    alerts.scriptAnswers({ 1 });
    auto check = make(server.address());
    ASSERT_TRUE(check->startBackgroundCheck(settings.settings()));
    ASSERT_TRUE(waitForBackground(*check));
    // The answer has 1048580 bytes, of which 65536 are kept: "4.5 " and 65532 letters. The number
    // stands at the start, so the cut does not harm it.
    EXPECT_EQ(check->versionCheckStr().size(), 64 * 1024);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_TRUE(alerts.lastAlert()->message.contains("(4.50)"));
}
} // namespace
