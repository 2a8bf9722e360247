#pragma once
// The media files a project names that are no longer where it says (moved, renamed or deleted):
// finding them, the one alert that lists them when the project opens, and pointing them at the
// folder they were moved to, as one undo step.
#include "foundation/AlertPresenter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QMDocument;
class QMSessionDocument;
class QMTimeLineController;

class QMMissingMedia {
public:
    static const QString undoActionName; // "Locate Missing Pictures"
    static const QString locateButton; // "Locate…"
    static const QString continueButton; // "Continue without"
    // Missing files named one by one in the alert; the rest are counted.
    static constexpr int listedFiles = 8;

    // A folder that moved, both clean absolute paths.
    struct Relocation {
        QString from;
        QString to;
    };

    // The full path of a stored media name; relative names lie in the project's folder.
    static QString resolved(const QString& name, const QString& baseFolder);
    // Every file the tracks' file items and the music name that does not exist, once each, in
    // item then file order and the music last, as full paths.
    static QStringList missingFiles(const QMDocument& document, const QString& baseFolder);
    // The tracks (counted from 1) whose file item loaded nothing.
    static QList<int> emptyTracks(const QMTimeLineController& controller);

    // The folder a missing file was in and the one that holds it now, widened over the trailing
    // names they share: "/a/Trip/Day 1" now in "/b/Trip/Day 1" means "/a" became "/b".
    static Relocation relocation(const QString& oldFolder, const QString& newFolder);
    // The path's place in `to` when it lies in `from` (or is it); none otherwise.
    static std::optional<QString> relocated(const QString& path, const Relocation& relocation);
    // Points every missing file (pictures, movies, music) that lies in `from` at its place in `to`
    // where that exists; files
    // that exist keep their names and no name is pointed at nothing. Relative names stay
    // relative. One undo step named undoActionName; answers how many names changed.
    static int locate(QMDocument& document, const QString& baseFolder, const Relocation& relocation);

    // The alert listing the missing files, with the buttons locateButton and continueButton.
    // otherFailures: lines of files that exist but could not be read; note: a line put first.
    static Alert alert(const QStringList& missing, const QList<int>& emptyTracks,
        const QStringList& otherFailures = {}, const QString& note = {});
    // The lines of held import alerts that are not about the missing files.
    static QStringList otherFailures(const std::vector<Alert>& importAlerts, const QStringList& missing);

    // Asks in which folder the missing file is now; empty when the user cancelled.
    using FolderChooser = std::function<QString(const QString& startFolder, const QString& missingFile)>;
    // For a document just opened with its import alerts held: while files are missing, one alert
    // lists them; "Locate…" asks for the first one's folder, points every missing file of the
    // moved folder there and asks again about those still missing; "Continue without" keeps the
    // project as it is. Import alerts held meanwhile are told in that alert, or as they came when
    // no file is missing; holding ends. Answers how many names changed.
    static int resolve(
        QMSessionDocument& document, AlertPresenter& alerts, const FolderChooser& chooseFolder);
    // The nearest existing folder at or above the given one (the home folder when none is).
    static QString nearestExistingFolder(const QString& folder);
};
