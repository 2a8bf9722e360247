/*
 * Shows a document's music as a strip: file names and settings at the left, waveform, beat ticks
 * and playhead at the right. setDocument builds the commands and the player and registers
 * soundtrackChanged with the document, so an edit comes back through that handler, which asks the
 * loader for the files and passes the soundtrack to the player. The loader's ready signal later
 * brings in outlines and beats. Until then their pointers are null, and beatFrames and columns
 * must cope with that. paintEvent reads the soundtrack afresh and converts frames to pixels with
 * m_offset and m_pixelsPerFrame.
 */
#include "ui/timeline/QMSoundtrackStrip.h"

#include "document/QMDocument.h"
#include "foundation/AlertPresenter.h"
#include "timeline/QMSoundtrackTimeLine.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMSoundtrackCommands.h"
#include "ui/timeline/QMSoundtrackPlayer.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

QMSoundtrackStrip::QMSoundtrackStrip(QMSoundtrackTimeLine& timeLine, QWidget* parent)
    : QWidget(parent)
    , m_timeLine(timeLine)
    , m_loader(std::make_unique<QMWaveformLoader>())
{
    setObjectName(QStringLiteral("QMSoundtrackStrip"));
    setAccessibleName(QStringLiteral("Soundtrack"));
    setFixedHeight(stripHeight);
    setToolTip(QStringLiteral("Music: right-click to add, remove or set it"));
    // Beats and file lengths are known only once a file has been read, so the beat list is built
    // again at each ready signal, not just when the soundtrack changes.
    connect(m_loader.get(), &QMWaveformLoader::ready, this, [this] {
        updateBeats();
        update();
    });
}

QMSoundtrackStrip::~QMSoundtrackStrip() = default;

// Moves the strip to another document, or to none when document is null. The previous document
// must still exist at this point, because its handler is cleared first.
void QMSoundtrackStrip::setDocument(QMDocument* document, AlertPresenter* alerts)
{
    if (m_document)
        m_document->setSoundtrackHandler({});
    // Both go before the new document is looked at, so that with a null document they stay null.
    // The menu, addMusic and the double click take a null m_commands to mean that nothing can be
    // edited.
    m_player.reset();
    m_commands.reset();
    m_document = document;
    m_alerts = alerts;
    if (document) {
        m_commands = std::make_unique<QMSoundtrackCommands>(*document);
        // Whoever changes the music (these commands, their undo, a Locate… of missing files).
        document->setSoundtrackHandler([this] { soundtrackChanged(); });
        m_player = std::make_unique<QMSoundtrackPlayer>(m_timeLine);
        // m_alerts is read when files turn out to be missing, not when the handler is set, and
        // without a presenter the message is dropped.
        m_player->setMissingHandler([this](const QStringList& missing) {
            if (!m_alerts)
                return;
            QStringList names;
            for (const QString& file : missing)
                names << QLatin1Char('\'') + QFileInfo(file).fileName() + QLatin1Char('\'');
            m_alerts->showAlert(QStringLiteral("Soundtrack Missing"),
                QStringLiteral("The sound file %1 could not be read. The show plays without it; the "
                               "project still names it.")
                    .arg(names.join(QStringLiteral(", "))),
                { QStringLiteral("OK") });
        });
    }
    // Runs for a null document too: the soundtrack is then empty, which clears the ticks and the
    // timeline's snap frames.
    soundtrackChanged();
}

// Brings loader, player and beats in line with the document's present soundtrack. setDocument
// calls it once the player exists, so the player starts out with the music.
void QMSoundtrackStrip::soundtrackChanged()
{
    const QMSoundtrack soundtrack = m_document ? m_document->resolvedSoundtrack() : QMSoundtrack();
    for (const QString& file : soundtrack.files)
        m_loader->request(file);
    if (m_player)
        m_player->setSoundtrack(soundtrack);
    // Needed here as well as on ready: it drops the ticks of the former music at once and picks up
    // files whose beats the loader already has.
    updateBeats();
    update();
}

// Rebuilds m_beatFrames and hands the same list to the timeline, so the ticks drawn and the frames
// snapped to agree.
void QMSoundtrackStrip::updateBeats()
{
    const QMSoundtrack soundtrack = m_document ? m_document->resolvedSoundtrack() : QMSoundtrack();
    std::vector<const QMBeats*> beats;
    std::vector<const QMWaveform*> waveforms;
    for (const QString& file : soundtrack.files) {
        // Nulls are pushed as well, which keeps both lists parallel to soundtrack.files;
        // beatFrames pairs them by index.
        beats.push_back(m_loader->beats(file));
        waveforms.push_back(m_loader->waveform(file));
    }
    m_beatFrames
        = beatFrames(soundtrack, beats, waveforms, m_timeLine.framesPerSecond(), m_timeLine.showFrames());
    m_timeLine.setSnapFrames(m_beatFrames);
}

std::vector<int> QMSoundtrackStrip::beatFrames(const QMSoundtrack& soundtrack,
    const std::vector<const QMBeats*>& beats, const std::vector<const QMWaveform*>& waveforms,
    int framesPerSecond, int showFrames)
{
    std::vector<int> frames;
    if (soundtrack.isEmpty() || framesPerSecond <= 0 || beats.size() != waveforms.size())
        return frames;
    double start = 0; // seconds from the soundtrack's start
    double length = 0;
    // The sum only tells whether a round takes any time at all; the positions come from start.
    for (const QMWaveform* w : waveforms)
        length += w ? double(w->samples) / QMSoundtrackSampleRate : 0;
    for (int round = 0;; ++round) {
        for (std::size_t k = 0; k < beats.size(); ++k) {
            // Without this file's length the start of everything after it is unknown, so the beats
            // found so far are the answer.
            if (!waveforms[k])
                return frames;
            if (beats[k]) {
                for (double b : beats[k]->beats) {
                    const int frame = soundtrack.startFrame + int(std::lround((start + b) * framesPerSecond));
                    // The usual end of a looping soundtrack. Music that does not loop is not cut
                    // at the show's end here.
                    if (soundtrack.loop && frame >= showFrames)
                        return frames;
                    // Drops beats before frame 0 and those that round to a frame already listed:
                    // at 30 frames a second, beats at 0.50 s and 0.51 s both give frame 15, which
                    // is kept once.
                    if (frame >= 0 && (frames.empty() || frame > frames.back()))
                        frames.push_back(frame);
                }
            }
            start += double(waveforms[k]->samples) / QMSoundtrackSampleRate;
        }
        // Looping files without beats never reach the return above, so the round limit ends them.
        // With a length of zero start would not advance, and one round is enough.
        if (!soundtrack.loop || length <= 0 || round > 10000)
            return frames;
    }
}

void QMSoundtrackStrip::setOffset(int pixels)
{
    if (pixels == m_offset)
        return;
    m_offset = pixels;
    update();
}

// Written as a negated comparison so that NaN is refused along with zero and negative zooms;
// paintEvent divides by this value.
void QMSoundtrackStrip::setPixelsPerFrame(double pixelsPerFrame)
{
    if (!(pixelsPerFrame > 0) || pixelsPerFrame == m_pixelsPerFrame)
        return;
    m_pixelsPerFrame = pixelsPerFrame;
    update();
}

// Fills one entry per pixel column; the size of out sets how many. Positions are counted in
// samples, so a column is a range from..to that is looked up in the files' buckets.
void QMSoundtrackStrip::columns(const QMSoundtrack& soundtrack,
    const std::vector<const QMWaveform*>& waveforms, int framesPerSecond, int showFrames, double firstFrame,
    std::vector<Column>& out, double framesPerColumn)
{
    std::fill(out.begin(), out.end(), Column());
    const double perFrame = double(QMSoundtrackSampleRate) / std::max(1, framesPerSecond);
    // The files' outlines one after the other; a missing one takes no time.
    std::int64_t total = 0;
    for (const QMWaveform* w : waveforms)
        total += w ? w->samples : 0;
    // Also keeps the modulo below from dividing by zero.
    if (total <= 0)
        return;
    const std::int64_t soundStart = std::llround(soundtrack.startFrame * perFrame);
    const std::int64_t showEnd = std::llround(std::max(showFrames, 0) * perFrame);
    for (std::size_t x = 0; x < out.size(); ++x) {
        // Both edges come from x directly instead of being added up, so each column ends exactly
        // where the next begins and rounding errors do not pile up across the strip.
        const std::int64_t from = std::llround((firstFrame + double(x) * framesPerColumn) * perFrame);
        const std::int64_t to = std::llround((firstFrame + double(x + 1) * framesPerColumn) * perFrame);
        if (to <= soundStart)
            continue;
        // Later columns lie further right, so the first one past the end finishes the work. A loop
        // ends with the show, other music after its total length.
        if (soundtrack.loop ? from >= showEnd : from - soundStart >= total)
            break;
        Column& column = out[x];
        // Steps one bucket at a time, and takes at least one reading even when a column is
        // narrower than a bucket. Starting no earlier than soundStart keeps inSound from going
        // negative.
        for (std::int64_t at = std::max(from, soundStart); at < to; at += QMWaveform::samplesPerBucket) {
            std::int64_t inSound = at - soundStart;
            if (soundtrack.loop)
                inSound %= total;
            else if (inSound >= total)
                break;
            // Finds the file under inSound by taking off the lengths before it. With files of 100
            // and 50 samples, position 120 is sample 20 of the second; when looping, position 170
            // wraps to 20 and falls in the first.
            for (const QMWaveform* w : waveforms) {
                if (!w || w->samples <= 0)
                    continue;
                if (inSound < w->samples) {
                    const std::size_t bucket = std::size_t(inSound / QMWaveform::samplesPerBucket);
                    if (bucket < w->buckets()) {
                        // Scales to -1..1, so 16384 becomes about 0.5. As low and high start at 0,
                        // a column with sound always touches the middle line.
                        column.low = std::min(column.low, w->minimum[bucket] / 32767.0f);
                        column.high = std::max(column.high, w->maximum[bucket] / 32767.0f);
                        column.sound = true;
                    }
                    break;
                }
                inSound -= w->samples;
            }
        }
    }
}

void QMSoundtrackStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int header = QMLeftTimeLineViewWidget::headerWidth;
    const QRect names(0, 0, header, height());
    // A widget narrower than the header would give a negative width, which the resize of m_columns
    // below would turn into a huge count.
    const QRect wave(header, 0, std::max(0, width() - header), height());
    painter.fillRect(names, QMTimeLineArtwork::rgb(0.53, 0.55, 0.6));
    painter.fillRect(wave, QMTimeLineArtwork::rgb(0.2, 0.22, 0.26));
    painter.setPen(QMTimeLineArtwork::grey(0.35));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    const QMSoundtrack soundtrack = m_document ? m_document->resolvedSoundtrack() : QMSoundtrack();
    painter.setFont(QMTimeLineArtwork::labelFont());
    painter.setPen(Qt::white);
    // Nothing else is drawn without music, neither ticks nor playhead.
    if (soundtrack.isEmpty()) {
        painter.drawText(
            names.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Music"));
        painter.setPen(QMTimeLineArtwork::grey(0.7));
        painter.drawText(wave.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QStringLiteral("No music. Right-click or double-click to add some."));
        return;
    }

    // Names on the left: one line per file, the unreadable ones marked.
    std::vector<const QMWaveform*> waveforms;
    QStringList lines;
    bool loading = false;
    for (const QString& file : soundtrack.files) {
        const QMWaveform* w = m_loader->waveform(file);
        waveforms.push_back(w);
        // Done without a waveform means the file could not be read; not done means it is still
        // loading, which brings up the reading message instead of the mark.
        const bool done = m_loader->isDone(file);
        loading = loading || !done;
        lines << QFileInfo(file).fileName() + (done && !w ? QStringLiteral(" (missing)") : QString());
    }
    QString title = lines.join(QStringLiteral(", "));
    QStringList details;
    if (soundtrack.volume < 1.0)
        details << QStringLiteral("%1%").arg(std::lround(soundtrack.volume * 100));
    if (soundtrack.loop)
        details << QStringLiteral("loop");
    if (soundtrack.fadeOutSeconds > 0)
        details << QStringLiteral("fade %1 s").arg(soundtrack.fadeOutSeconds);
    const QRect textArea = names.adjusted(6, 2, -4, -2);
    const QFontMetrics metrics(painter.font());
    painter.drawText(textArea, Qt::AlignTop | Qt::AlignLeft,
        metrics.elidedText(QStringLiteral("♪ ") + title, Qt::ElideMiddle, textArea.width()));
    painter.setPen(QMTimeLineArtwork::grey(0.9));
    painter.drawText(textArea, Qt::AlignBottom | Qt::AlignLeft,
        details.isEmpty() ? QStringLiteral("full volume") : details.join(QStringLiteral(" · ")));

    // columns takes the number of columns from this size, so it has to be set first.
    m_columns.resize(std::size_t(wave.width()));
    const double z = m_pixelsPerFrame;
    // Scroll pixels become frames here: an offset of 200 at 2 pixels a frame starts at frame 100,
    // with each column half a frame wide.
    columns(soundtrack, waveforms, m_timeLine.framesPerSecond(), m_timeLine.showFrames(), m_offset / z,
        m_columns, 1 / z);
    const double middle = wave.top() + wave.height() / 2.0;
    const double half = wave.height() / 2.0 - 2;
    painter.setPen(QMTimeLineArtwork::rgb(0.45, 0.78, 0.95));
    for (std::size_t x = 0; x < m_columns.size(); ++x) {
        const Column& c = m_columns[x];
        if (!c.sound)
            continue;
        const int px = wave.left() + int(x);
        // Rounds outwards on both sides, so quiet sound still gets a pixel. At the strip's height
        // of 34, middle is 17 and half is 15, and levels of -0.5 and 0.5 draw from 9 to 25.
        const int top = int(std::floor(middle - c.high * half));
        const int bottom = int(std::ceil(middle - c.low * half));
        painter.drawLine(px, top, px, std::max(top, bottom));
    }
    // The start frame's mark.
    const int startX = wave.left() + int(std::floor(soundtrack.startFrame * z)) - m_offset;
    if (startX >= wave.left() && startX < wave.right()) {
        painter.setPen(QMTimeLineArtwork::rgb(0.95, 0.8, 0.3));
        painter.drawLine(startX, wave.top(), startX, wave.bottom());
    }
    // The beats as ticks at the strip's top and bottom edges.
    painter.setPen(QMTimeLineArtwork::rgb(0.98, 0.72, 0.25));
    // The list is sorted, so the search skips the beats scrolled out at the left and the loop
    // stops at the right edge; a long show costs no more than its visible ticks.
    const auto firstBeat
        = std::lower_bound(m_beatFrames.begin(), m_beatFrames.end(), int(std::floor(m_offset / z)));
    for (auto it = firstBeat; it != m_beatFrames.end() && *it * z - m_offset < wave.width(); ++it) {
        const int x = wave.left() + int(std::floor(*it * z)) - m_offset;
        painter.drawLine(x, wave.top(), x, wave.top() + 4);
        painter.drawLine(x, wave.bottom() - 4, x, wave.bottom());
    }
    // The playhead goes on through the strip.
    const int playheadX = wave.left() + int(std::floor(m_timeLine.playhead() * z)) - m_offset;
    if (playheadX >= wave.left() && playheadX < wave.right()) {
        painter.setPen(QColor(220, 40, 40));
        painter.drawLine(playheadX, wave.top(), playheadX, wave.bottom());
    }
    if (loading) {
        painter.setPen(QMTimeLineArtwork::grey(0.8));
        painter.drawText(wave.adjusted(0, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight,
            QStringLiteral("Reading the music…"));
    }
}

void QMSoundtrackStrip::addMusic()
{
    if (!m_commands)
        return;
    QStringList files;
    if (m_chooseFiles) {
        // A chooser set from outside replaces the dialogue entirely, so no window opens.
        files = m_chooseFiles();
    } else {
        QStringList patterns;
        for (const QString& suffix : QMSoundtrackCommands::fileSuffixes())
            patterns << QStringLiteral("*.") + suffix;
        files = QFileDialog::getOpenFileNames(this, QStringLiteral("Add Music"), QString(),
            QStringLiteral("Music (%1);;All Files (*)").arg(patterns.join(QLatin1Char(' '))));
    }
    // A cancelled dialogue gives an empty list, and that is passed on too.
    m_commands->addFiles(files);
}

// Builds the entries from the soundtrack as it is now, so a menu has to be filled anew for each
// showing. The entries test m_commands again when chosen, as setDocument may have replaced or
// cleared it since.
void QMSoundtrackStrip::fillMenu(QMenu& menu)
{
    menu.setAccessibleName(QStringLiteral("Music"));
    const bool have = m_commands && !m_commands->soundtrack().isEmpty();
    QAction* add = menu.addAction(QStringLiteral("Add Music…"), this, &QMSoundtrackStrip::addMusic);
    add->setEnabled(m_commands != nullptr);
    QAction* remove = menu.addAction(QStringLiteral("Remove Music"), this, [this] {
        if (m_commands)
            m_commands->removeMusic();
    });
    remove->setEnabled(have);
    menu.addSeparator();
    QAction* start = menu.addAction(QStringLiteral("Start Music at Playhead"), this, [this] {
        if (m_commands)
            m_commands->setStartFrame(m_timeLine.playhead());
    });
    start->setEnabled(have);
    QAction* loop = menu.addAction(QStringLiteral("Loop to End of Show"), this, [this](bool on) {
        if (m_commands)
            m_commands->setLoop(on);
    });
    loop->setCheckable(true);
    // setChecked does not emit triggered, so showing the state does not run the command. Testing
    // have first keeps a null m_commands from being used.
    loop->setChecked(have && m_commands->soundtrack().loop);
    loop->setEnabled(have);

    QMenu* volume = menu.addMenu(QStringLiteral("Volume"));
    volume->setEnabled(have);
    auto* volumes = new QActionGroup(volume);
    for (int percent : { 100, 75, 50, 25, 10 }) {
        QAction* a = volume->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] {
            if (m_commands)
                m_commands->setVolume(percent / 100.0);
        });
        a->setCheckable(true);
        // Compares whole percents rather than doubles. A volume of 0.6 matches no entry and leaves
        // the group without a check mark.
        a->setChecked(have && std::lround(m_commands->soundtrack().volume * 100) == percent);
        volumes->addAction(a);
    }
    QMenu* fade = menu.addMenu(QStringLiteral("Fade Out"));
    fade->setEnabled(have);
    auto* fades = new QActionGroup(fade);
    for (int seconds : { 0, 1, 2, 3, 5 }) {
        QAction* a
            = fade->addAction(seconds == 0 ? QStringLiteral("None") : QStringLiteral("%1 s").arg(seconds),
                this, [this, seconds] {
                    if (m_commands)
                        m_commands->setFadeOutSeconds(seconds);
                });
        a->setCheckable(true);
        // Rounded to whole seconds, so a fade of 2.4 s shows as 2 s.
        a->setChecked(have && std::lround(m_commands->soundtrack().fadeOutSeconds) == seconds);
        fades->addAction(a);
    }
}

void QMSoundtrackStrip::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillMenu(menu);
    menu.exec(event->globalPos());
}

void QMSoundtrackStrip::mouseDoubleClickEvent(QMouseEvent*)
{
    // Once there is music a double click does nothing; more files are added through the menu.
    if (m_commands && m_commands->soundtrack().isEmpty())
        addMusic();
}
