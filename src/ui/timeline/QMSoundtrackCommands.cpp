/*
 * Edits the document's soundtrack by building a whole new value and handing it to change(), which
 * alone registers the undo, stores the value and calls the handler. Out-of-range numbers are
 * clamped, not refused.
 */
#include "ui/timeline/QMSoundtrackCommands.h"

#include "document/QMDocument.h"
#include "foundation/UndoManager.h"

#include <algorithm>

QMSoundtrackCommands::QMSoundtrackCommands(QMDocument& document)
    : m_document(document)
{
}

QMSoundtrackCommands::~QMSoundtrackCommands()
{
    // The undo closures hold this pointer, so they must go before the object does; the document
    // must therefore outlive it.
    m_document.undoManager().removeAllActionsWithTarget(this);
}

const QMSoundtrack& QMSoundtrackCommands::soundtrack() const
{
    return m_document.soundtrack();
}

const QStringList& QMSoundtrackCommands::fileSuffixes()
{
    static const QStringList suffixes { "mp3", "m4a", "aac", "flac", "ogg", "oga", "opus", "wav" };
    return suffixes;
}

void QMSoundtrackCommands::change(const QMSoundtrack& to, const QString& actionName)
{
    const QMSoundtrack from = m_document.soundtrack();
    // An edit without effect leaves no undo step, such as volume 1.5 when it is already 1.
    if (from == to)
        return;
    UndoManager& undo = m_document.undoManager();
    // Undoing calls change() again with the old value, which registers the opposite step, and that
    // becomes the redo.
    undo.registerUndo(this, [this, from, actionName] { change(from, actionName); });
    if (!undo.isUndoing())
        undo.setActionName(actionName);
    m_document.setSoundtrack(to);
    if (m_changed)
        m_changed();
}

void QMSoundtrackCommands::addFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    QMSoundtrack to = soundtrack();
    to.files += files;
    change(to, QStringLiteral("Add Music"));
}

void QMSoundtrackCommands::removeMusic()
{
    // A default soundtrack also resets volume, loop, fade-out and start frame.
    change(QMSoundtrack(), QStringLiteral("Remove Music"));
}

void QMSoundtrackCommands::setVolume(double volume)
{
    QMSoundtrack to = soundtrack();
    to.volume = std::clamp(volume, 0.0, 1.0);
    change(to, QStringLiteral("Music Volume"));
}

void QMSoundtrackCommands::setLoop(bool loop)
{
    QMSoundtrack to = soundtrack();
    to.loop = loop;
    change(to, QStringLiteral("Loop Music"));
}

void QMSoundtrackCommands::setFadeOutSeconds(double seconds)
{
    QMSoundtrack to = soundtrack();
    to.fadeOutSeconds = std::max(0.0, seconds);
    change(to, QStringLiteral("Music Fade-Out"));
}

void QMSoundtrackCommands::setStartFrame(int frame)
{
    QMSoundtrack to = soundtrack();
    to.startFrame = std::max(0, frame);
    change(to, QStringLiteral("Move Music"));
}
