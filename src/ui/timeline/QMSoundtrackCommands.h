#pragma once
// The soundtrack's edits, each one undo step with its name: adding and removing music, its
// volume, loop, fade-out and start frame. The strip's menu and the window's commands call these;
// they work without a display.
#include "media/QMAudioTrack.h"

#include <functional>

class QMDocument;

class QMSoundtrackCommands {
public:
    explicit QMSoundtrackCommands(QMDocument& document);
    ~QMSoundtrackCommands();

    // Called after every change, undo and redo included.
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    const QMSoundtrack& soundtrack() const;

    void addFiles(const QStringList& files); // "Add Music": after the files there are
    void removeMusic(); // "Remove Music"
    void setVolume(double volume); // "Music Volume", 0 to 1
    void setLoop(bool loop); // "Loop Music"
    void setFadeOutSeconds(double seconds); // "Music Fade-Out"
    void setStartFrame(int frame); // "Move Music"

    static const QStringList& fileSuffixes(); // the kinds of file offered

private:
    void change(const QMSoundtrack& to, const QString& actionName);

    QMDocument& m_document;
    std::function<void()> m_changed;
};
