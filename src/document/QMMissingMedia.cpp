/*
 * Finds media files that a document's file items and soundtrack name but that do not exist, and
 * points those names at the folder the user says they moved to. resolve drives it: each round
 * lists what is missing, shows one alert, turns the chosen folder into a relocation and has locate
 * rewrite the names, until nothing is missing or the user declines. Paths are compared as clean
 * absolute text, so names go through resolved first. Import alerts held by the document meanwhile
 * are folded into the next alert, and those still untold are shown at the end.
 */
#include "document/QMMissingMedia.h"

#include "animation/QMTypeCodes.h"
#include "document/QMDocument.h"
#include "document/QMSession.h"
#include "foundation/UndoManager.h"
#include "show/QMAnimationGroup.h"
#include "timeline/QMTimeLineController.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

const QString QMMissingMedia::undoActionName = QStringLiteral("Locate Missing Pictures");
const QString QMMissingMedia::locateButton = QStringLiteral("Locate…");
const QString QMMissingMedia::continueButton = QStringLiteral("Continue without");

namespace {

// missingFiles, emptyTracks and locate share this test, so an item whose files are listed as
// missing is also one that locate tries to repoint.
bool isFilesItem(const QMAnimationGroup& item)
{
    return item.animationType() == QMItemTypeFiles && item.layer() == 0;
}

// "1", "1 and 3", "1, 2 and 3".
QString listOfNumbers(const QList<int>& numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    // An empty list gives an empty string and a single number stands alone; takeLast below needs a
    // list that is not empty.
    if (texts.size() < 2)
        return texts.join(QString());
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// Works on the text of the path, without asking the disk. The root is its own parent, which
// nearestExistingFolder relies on to stop climbing.
QString parentFolder(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString QMMissingMedia::resolved(const QString& name, const QString& baseFolder)
{
    if (QDir::isRelativePath(name) && !baseFolder.isEmpty())
        return QDir::cleanPath(QDir(baseFolder).absoluteFilePath(name));
    // Reached by absolute names, and by relative ones when there is no base folder; those are then
    // taken from the process's current directory.
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

QStringList QMMissingMedia::missingFiles(const QMDocument& document, const QString& baseFolder)
{
    QStringList missing;
    // Keyed by the resolved path, so "a.jpg" and "./a.jpg" count as one file. The separate list
    // keeps the order, which a set would lose; resolve asks about its first entry.
    QSet<QString> seen;
    const auto note = [&](const QStringList& names) {
        for (const QString& name : names) {
            const QString path = resolved(name, baseFolder);
            if (!QFileInfo::exists(path) && !seen.contains(path)) {
                seen.insert(path);
                missing << path;
            }
        }
    };
    for (const auto& item : document.timeLineController().items())
        if (isFilesItem(*item))
            note(item->mediaFilenames());
    note(document.soundtrack().files);
    return missing;
}

QList<int> QMMissingMedia::emptyTracks(const QMTimeLineController& controller)
{
    QList<int> tracks;
    // Tracks are stored from 0 and shown from 1. Several items can share a track, hence the check
    // for duplicates.
    for (const auto& item : controller.items())
        if (isFilesItem(*item) && item->loadError() && !tracks.contains(item->track() + 1))
            tracks << item->track() + 1;
    std::sort(tracks.begin(), tracks.end());
    return tracks;
}

QMMissingMedia::Relocation QMMissingMedia::relocation(const QString& oldFolder, const QString& newFolder)
{
    Relocation result { QDir::cleanPath(QFileInfo(oldFolder).absoluteFilePath()),
        QDir::cleanPath(QFileInfo(newFolder).absoluteFilePath()) };
    // Each round drops one shared trailing name from both paths. "/a/x/Day 1" and "/b/y/Day 1"
    // become "/a/x" and "/b/y", then stop because x and y differ. Choosing the old folder again
    // gives equal paths, which map a file to itself, so locate changes nothing.
    for (;;) {
        const QFileInfo from(result.from);
        const QFileInfo to(result.to);
        if (from.fileName().isEmpty() || from.fileName() != to.fileName())
            break;
        // Never widened to the root: every file of the disk would seem to have moved.
        if (from.absolutePath() == QDir::rootPath() || to.absolutePath() == QDir::rootPath())
            break;
        result = { from.absolutePath(), to.absolutePath() };
    }
    return result;
}

std::optional<QString> QMMissingMedia::relocated(const QString& path, const Relocation& relocation)
{
    const QString clean = QDir::cleanPath(path);
    if (relocation.from.isEmpty() || relocation.to.isEmpty())
        return std::nullopt;
    if (clean == relocation.from)
        return relocation.to;
    // The slash keeps "/a/Trip2/1.jpg" from matching the folder "/a/Trip". A root already ends in
    // one, and a second would match nothing.
    const QString prefix
        = relocation.from.endsWith(QLatin1Char('/')) ? relocation.from : relocation.from + QLatin1Char('/');
    if (!clean.startsWith(prefix))
        return std::nullopt;
    // With "/a" moved to "/b", "/a/Trip/1.jpg" loses the three characters "/a/" and becomes
    // "/b/Trip/1.jpg". cleanPath removes the doubled slash when `to` is a root.
    return QDir::cleanPath(relocation.to + QLatin1Char('/') + clean.mid(prefix.size()));
}

namespace {

// The list with its missing names pointed at their places in `to`; how many changed goes to *changed.
QStringList relocatedNames(
    QStringList names, const QString& baseFolder, const QMMissingMedia::Relocation& relocation, int* changed)
{
    for (QString& name : names) {
        const QString path = QMMissingMedia::resolved(name, baseFolder);
        if (QFileInfo::exists(path))
            continue;
        const std::optional<QString> moved = QMMissingMedia::relocated(path, relocation);
        // The target must exist too, so a file that did not move with its folder keeps its old
        // name and is listed again.
        if (!moved || !QFileInfo::exists(*moved))
            continue;
        // A relative name may gain "..": with the base "/p", a file now at "/q/a.jpg" is stored as
        // "../q/a.jpg".
        name = QDir::isRelativePath(name) && !baseFolder.isEmpty() ? QDir(baseFolder).relativeFilePath(*moved)
                                                                   : *moved;
        ++*changed;
    }
    return names;
}

// The undo action calls this same function with the old soundtrack, so undoing registers the way
// back in turn. The old value is captured as a copy but the document by reference, so the document
// must outlive the registered action.
void setSoundtrackUndoably(QMDocument& document, const QMSoundtrack& to)
{
    const QMSoundtrack from = document.soundtrack();
    document.undoManager().registerUndo(
        &document, [&document, from] { setSoundtrackUndoably(document, from); });
    document.setSoundtrack(to);
}

} // namespace

int QMMissingMedia::locate(QMDocument& document, const QString& baseFolder, const Relocation& relocation)
{
    QMTimeLineController& controller = document.timeLineController();
    // New names are collected before any is applied, so a call that finds nothing leaves the
    // document untouched and opens no undo group. The item pointers are borrowed from the
    // controller.
    std::vector<std::pair<QMAnimationGroup*, QStringList>> changes;
    int changed = 0;
    for (const auto& item : controller.items()) {
        if (!isFilesItem(*item))
            continue;
        const int before = changed;
        QStringList names = relocatedNames(item->mediaFilenames(), baseFolder, relocation, &changed);
        if (changed > before)
            changes.emplace_back(item.get(), std::move(names));
    }
    QMSoundtrack music = document.soundtrack();
    // Tells music changes from picture changes: with two pictures and one song found, this is 2
    // and `changed` ends at 3, so the soundtrack is set as well.
    const int beforeMusic = changed;
    music.files = relocatedNames(music.files, baseFolder, relocation, &changed);
    if (changed == 0)
        return 0;
    UndoManager& undo = document.undoManager();
    undo.beginUndoGrouping();
    for (const auto& [item, names] : changes)
        controller.replaceMediaFilenames(item, names);
    if (changed > beforeMusic)
        setSoundtrackUndoably(document, music);
    undo.setActionName(undoActionName);
    undo.endUndoGrouping();
    return changed;
}

// Expects at least one missing file, as resolve ensures; the first one's name appears in the text
// as the file Locate… will ask about.
Alert QMMissingMedia::alert(const QStringList& missing, const QList<int>& emptyTracks,
    const QStringList& otherFailures, const QString& note)
{
    Alert alert;
    alert.title = QStringLiteral("Error Importing Files");
    const QString first = missing.isEmpty() ? QString() : QFileInfo(missing.front()).fileName();
    alert.message = missing.size() == 1
        ? QStringLiteral("“%1” could not be found. It may have been moved, renamed or deleted.").arg(first)
        : QStringLiteral("%1 files of this project could not be found. They may have been moved, renamed or "
                         "deleted.")
              .arg(missing.size());
    if (!emptyTracks.isEmpty())
        alert.message
            += (emptyTracks.size() == 1 ? QStringLiteral(" There won't be any media for track %1.")
                                        : QStringLiteral(" There won't be any media for tracks %1."))
                   .arg(listOfNumbers(emptyTracks));

    QStringList lines;
    if (!note.isEmpty())
        lines << note << QString();
    // mid copes with shorter lists. With ten files missing, eight are listed and the next line
    // says "and 2 more."
    lines << missing.mid(0, listedFiles);
    if (missing.size() > listedFiles)
        lines << QStringLiteral("and %1 more.").arg(missing.size() - listedFiles);
    lines << QString()
          << QStringLiteral(
                 "Locate… asks where “%1” is now; the other missing files of its folder follow it.")
                 .arg(first);
    if (!otherFailures.isEmpty())
        lines << QString() << QStringLiteral("These files could not be read either:") << otherFailures;
    alert.informativeText = lines.join(QLatin1Char('\n'));
    // The order matters: resolve takes index 0 as Locate… and anything else as going on without,
    // and Escape picks index 1.
    alert.buttons = { locateButton, continueButton };
    alert.escapeButton = 1;
    return alert;
}

QStringList QMMissingMedia::otherFailures(const std::vector<Alert>& importAlerts, const QStringList& missing)
{
    QStringList lines;
    for (const Alert& held : importAlerts) {
        for (const QString& line : held.informativeText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Relies on import alerts writing such lines as the full path, a colon and a space,
            // with the path spelled as missingFiles gives it.
            const bool aboutMissing = std::any_of(missing.begin(), missing.end(),
                [&](const QString& path) { return line.startsWith(path + QStringLiteral(": ")); });
            if (!aboutMissing && !lines.contains(line))
                lines << line;
        }
    }
    return lines;
}

QString QMMissingMedia::nearestExistingFolder(const QString& folder)
{
    QString candidate = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // With only "/a" existing, "/a/b/c" climbs through "/a/b" to "/a". A plain file on the way is
    // passed over as well, since isDir is false for it.
    while (!QFileInfo(candidate).isDir()) {
        const QString up = parentFolder(candidate);
        if (up == candidate)
            return QDir::homePath();
        candidate = up;
    }
    return candidate;
}

int QMMissingMedia::resolve(
    QMSessionDocument& document, AlertPresenter& alerts, const FolderChooser& chooseFolder)
{
    QMImportAlertHold& hold = document.importAlertHold();
    // Media loaded again after a Locate… may fail too; that is told in the next alert.
    hold.setHolding(true);
    const QString baseFolder = document.texturePools().baseFolder();
    QMTimeLineController& controller = document.timeLineController();
    std::vector<Alert> pending = hold.takeHeld();
    int changed = 0;
    QString note;
    for (;;) {
        const QStringList missing = missingFiles(document.document(), baseFolder);
        if (missing.isEmpty())
            break;
        const Alert shown = alert(missing, emptyTracks(controller), otherFailures(pending, missing), note);
        // The alert above already carries these lines, so they are dropped here and not shown a
        // second time at the end.
        pending.clear();
        note.clear();
        if (alerts.runAlert(shown) != 0)
            break;
        const QString oldFolder = parentFolder(missing.front());
        const QString chosen
            = chooseFolder ? chooseFolder(nearestExistingFolder(oldFolder), missing.front()) : QString();
        // A cancelled or absent chooser brings the same list up again; the user leaves the loop
        // with the other button.
        if (chosen.isEmpty())
            continue;
        const int found = locate(document.document(), baseFolder, relocation(oldFolder, chosen));
        changed += found;
        if (found == 0)
            note = QStringLiteral("None of the missing files are in “%1”.").arg(QDir::cleanPath(chosen));
        // Failures from media that locate loaded again go into the next round's alert, or are
        // shown after the loop if nothing is missing by then.
        for (Alert& held : hold.takeHeld())
            pending.push_back(std::move(held));
    }
    // Holding ends before the last takeHeld, so alerts raised by then are collected here and later
    // ones are no longer kept back.
    hold.setHolding(false);
    for (Alert& held : hold.takeHeld())
        pending.push_back(std::move(held));
    for (const Alert& held : pending)
        alerts.runAlert(held);
    return changed;
}
