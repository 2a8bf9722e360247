#pragma once
// The soundtrack's strip under the time ruler: the music's file names on the left, its waveform
// on the right at the timeline's scale (one frame a pixel) and scroll, from its start frame and
// looped to the end of the show when asked. Its context menu adds and removes music and sets the
// volume, loop, fade-out and start; it owns the player that sounds the music while playing.
#include "media/QMAudioTrack.h"
#include "media/QMWaveform.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AlertPresenter;
class QMDocument;
class QMSoundtrackCommands;
class QMSoundtrackPlayer;
class QMSoundtrackTimeLine;
class QMenu;

class QMSoundtrackStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 34;

    explicit QMSoundtrackStrip(QMSoundtrackTimeLine& timeLine, QWidget* parent = nullptr);
    ~QMSoundtrackStrip() override;

    // The document whose music this is; alerts tell of files that cannot be played.
    void setDocument(QMDocument* document, AlertPresenter* alerts);
    QMSoundtrackCommands* commands() const { return m_commands.get(); }
    QMSoundtrackPlayer* player() const { return m_player.get(); }
    QMWaveformLoader& waveforms() { return *m_loader; }
    // How far the timeline is scrolled, in its pixels: what lies at the waveform area's left edge.
    void setOffset(int pixels);
    // The timeline's zoom, which the waveform follows.
    void setPixelsPerFrame(double pixelsPerFrame);
    // Chooses the files "Add Music…" adds (a file dialogue unless set).
    void setFileChooser(std::function<QStringList()> chooser) { m_chooseFiles = std::move(chooser); }
    void addMusic();
    // The strip's menu as the context menu shows it.
    void fillMenu(QMenu& menu);

    // The lowest and highest level (-1 to 1) under each of count pixel columns from firstFrame on,
    // each framesPerColumn frames wide; both zero where there is no sound, and where a file's
    // outline is not there yet.
    struct Column {
        float low = 0;
        float high = 0;
        bool sound = false;
    };
    static void columns(const QMSoundtrack& soundtrack, const std::vector<const QMWaveform*>& waveforms,
        int framesPerSecond, int showFrames, double firstFrame, std::vector<Column>& out,
        double framesPerColumn = 1);

    // The show frames of the music's beats: each file's beats after the files before it, from the
    // soundtrack's start, and when it loops again and again up to the show's end. Files without
    // beats add none, and one not read yet (its length unknown) ends the list.
    static std::vector<int> beatFrames(const QMSoundtrack& soundtrack,
        const std::vector<const QMBeats*>& beats, const std::vector<const QMWaveform*>& waveforms,
        int framesPerSecond, int showFrames);
    const std::vector<int>& shownBeatFrames() const { return m_beatFrames; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void soundtrackChanged();

    QMSoundtrackTimeLine& m_timeLine;
    QMDocument* m_document = nullptr;
    AlertPresenter* m_alerts = nullptr;
    std::unique_ptr<QMSoundtrackCommands> m_commands;
    std::unique_ptr<QMSoundtrackPlayer> m_player;
    std::unique_ptr<QMWaveformLoader> m_loader;
    int m_offset = 0;
    double m_pixelsPerFrame = 1;
    std::function<QStringList()> m_chooseFiles;
    std::vector<Column> m_columns; // reused by every paint
    std::vector<int> m_beatFrames; // also the timeline's snap frames
    void updateBeats();
};
