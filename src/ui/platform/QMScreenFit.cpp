/*
 * Works out window rectangles with plain geometry and applies them to widgets. The fitting treats
 * frames and areas alike as rectangles, while qmKeepOnScreen() converts between the outer frame
 * and the contents inside it.
 */
#include "ui/platform/QMScreenFit.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

QRect qmFitRectInto(const QRect& wanted, const QRect& available, const QSize& minimum)
{
    if (!available.isValid())
        return wanted;
    const QSize size = wanted.size().boundedTo(available.size()).expandedTo(minimum);
    // QRect's right() is the last pixel inside, hence the + 1: in an area from 0 to 1919, a window
    // 800 wide wanted at 1500 moves to 1120. The max keeps the bounds in order when the window is
    // wider than the area, which pins it to the left edge.
    const int x = std::clamp(
        wanted.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(
        wanted.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

QRect qmFirstWindowFrame(const QRect& available, const QSize& minimum)
{
    // A 1920 × 1080 area gives 1536 × 864; a 3840 × 2160 one reaches the cap.
    const QSize size = QSize(available.width() * 8 / 10, available.height() * 8 / 10)
                           .boundedTo(QSize(1600, 1000))
                           .expandedTo(minimum);
    // At the area's corner, where the window stood before its size followed the screen (a
    // window manager places it as it likes anyway).
    return qmFitRectInto(QRect(available.topLeft(), size), available, minimum);
}

void qmKeepOnScreen(QWidget& widget)
{
    // Null when the centre lies on no screen.
    QScreen* screen = QGuiApplication::screenAt(widget.frameGeometry().center());
    if (!screen)
        screen = widget.screen();
    if (!screen)
        return;
    // The frame's decoration around the contents, once the window manager has added it.
    const QRect frame = widget.frameGeometry();
    const QRect contents = widget.geometry();
    const QMargins decoration(contents.left() - frame.left(), contents.top() - frame.top(),
        frame.right() - contents.right(), frame.bottom() - contents.bottom());
    const QRect fitted
        = qmFitRectInto(frame, screen->availableGeometry(), widget.minimumSize().grownBy(decoration));
    // resize() takes the size of the contents but move() the corner of the frame, so only the size
    // has the decoration taken off.
    if (fitted.size() != frame.size())
        widget.resize(fitted.size().shrunkBy(decoration).expandedTo(widget.minimumSize()));
    if (fitted.topLeft() != frame.topLeft())
        widget.move(fitted.topLeft());
}

void qmCloseWithEscape(QWidget& widget)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &widget);
    // Works whichever child of the window has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &widget, &QWidget::close);
}
