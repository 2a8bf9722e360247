/*
 * Shows the controller's playhead as one line of text and passes play requests on to the
 * controller. The widget registers itself as the controller's display, so redraw and play state
 * callbacks come back here and rebuild the label from the controller's current values.
 */
#include "ui/window/QMTimeLinePanePlaceholder.h"

#include "timeline/QMTimeLineController.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

QMTimeLinePanePlaceholder::QMTimeLinePanePlaceholder(QMTimeLineController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setAccessibleName(QStringLiteral("Timeline"));
    setMinimumHeight(126);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAccessibleName(QStringLiteral("Timeline playhead"));
    layout->addWidget(m_label);
    // The label exists before this registration because the display callbacks write to it.
    m_controller.setDisplay(this);
    showPlayhead();
}

QMTimeLinePanePlaceholder::~QMTimeLinePanePlaceholder()
{
    // Clears the registration just when it is still this widget's, so a display set later stays in
    // place.
    if (m_controller.display() == this)
        m_controller.setDisplay(nullptr);
}

void QMTimeLinePanePlaceholder::startPlayback()
{
    if (!m_controller.isPlaying())
        m_controller.play();
}

void QMTimeLinePanePlaceholder::stopPlayback()
{
    // Starting and stopping both go through play(), so this test makes a stop request on a stopped
    // timeline do nothing.
    if (m_controller.isPlaying())
        m_controller.play();
}

bool QMTimeLinePanePlaceholder::isPlaying() const
{
    return m_controller.isPlaying();
}

void QMTimeLinePanePlaceholder::showPlayhead()
{
    // At least 1, since the rate is a divisor below.
    const int fps = std::max(1, m_controller.framesPerSecond());
    const int frame = m_controller.playhead();
    // Minutes, then seconds padded to five characters: frame 3725 at 60 fps reads 1:02.08.
    m_label->setText(QStringLiteral("Frame %1 (%2:%3) of %4 — %5")
                         .arg(frame)
                         .arg(frame / fps / 60)
                         .arg(QString::number(double(frame % (fps * 60)) / fps, 'f', 2), 5, QLatin1Char('0'))
                         .arg(m_controller.lastAnimatedFrame())
                         .arg(isPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped")));
}

void QMTimeLinePanePlaceholder::setNeedsDisplay()
{
    showPlayhead();
}

void QMTimeLinePanePlaceholder::setNeedsDisplayInRect(const QRectF&)
{
    showPlayhead();
}

void QMTimeLinePanePlaceholder::frameSizeDidChange(const QSizeF&) { }

void QMTimeLinePanePlaceholder::scrollToPoint(const QPointF&) { }

void QMTimeLinePanePlaceholder::rulerNeedsDisplay()
{
    showPlayhead();
}

void QMTimeLinePanePlaceholder::beep()
{
    QApplication::beep();
}

void QMTimeLinePanePlaceholder::playStateDidChange(bool playing)
{
    showPlayhead();
    emit playbackStateChanged(playing);
}

void QMTimeLinePanePlaceholder::selectedItemIndicatorDidChange(const QMSelectedItemIdicatorType&) { }
