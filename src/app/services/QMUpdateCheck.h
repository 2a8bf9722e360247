#pragma once
// The check for a newer version: a plain-text file on the maker's server begins with the newest
// version number. At start-up it runs in the background and speaks only when there is an update;
// on request it runs while the caller waits and always answers. Every address is a setting
// without a built-in value: with none set no background check runs, and the check on request
// reports that the site cannot be reached.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class AlertPresenter;
class QNetworkAccessManager;
class QNetworkReply;
class Settings;
class Workspace;

class QMUpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Addresses {
        QString updateInformation; // the file holding the newest version number
        QString download;
        QString webSite;
        // The settings "UpdateInformationAddress", "DownloadAddress" and "WebSiteAddress".
        static Addresses fromSettings(const Settings& settings);
    };

    QMUpdateCheck(AlertPresenter& alerts, Workspace& workspace, double currentVersion, Addresses addresses,
        QObject* parent = nullptr);
    ~QMUpdateCheck() override;

    // The start-up step: unless "NoAutoUpgradeCheck" is set, fetches the file in the background.
    // False when no download started (switched off, or no address).
    bool startBackgroundCheck(const Settings& settings);
    bool backgroundCheckRunning() const { return m_background != nullptr; }
    // The text the background check received, or empty.
    const QString& versionCheckStr() const { return m_versionCheckStr; }

    // The Help menu's check: waits for the file (at most the time-out) and shows what it found.
    void checkWebForUpdates();

    // Downloads give up after this long (5 seconds unless a test shortens it).
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    // A text's leading decimal number ("3.1 is out" → 3.1); 0 when it starts with none.
    static double numberFromText(const QString& text);
    // This program's version (the application version) as a number.
    static double applicationVersion();

signals:
    void backgroundCheckFinished();

private:
    QNetworkReply* fetch(const QUrl& url);
    void finishBackgroundCheck();
    void offerUpdate(double offered);

    AlertPresenter& m_alerts;
    Workspace& m_workspace;
    double m_currentVersion;
    Addresses m_addresses;
    QNetworkAccessManager* m_network;
    QNetworkReply* m_background = nullptr;
    QByteArray m_backgroundData;
    bool m_backgroundFull = false;
    QString m_versionCheckStr;
    int m_timeout = 5000;
};
