/*
 * Draws a row of fixed-width tabs and turns presses and arrow keys into selections in an attached
 * QTabWidget, which stays the owner of the tabs, their labels and the current index. Nothing is
 * cached here: painting, hit testing and the size hint ask the tab view afresh. Changes come back
 * by two paths, the currentChanged signal for the selection and an event filter on the hidden bar
 * for added, removed or renamed tabs. Without a tab view the bar paints nothing and ignores
 * presses.
 */
#include "ui/controls/QMTabViewController.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTabBar>

#include <cmath>

QMTabViewController::QMTabViewController(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Tabs"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QMTabViewController::setTabView(QTabWidget* tabView)
{
    // Undo both ties to the previous tab view, the signal and the filter, or its changes would go
    // on redrawing this bar. The pointer is a QPointer, so it is already null if that tab view has
    // been destroyed.
    if (m_tabView) {
        disconnect(m_tabView, nullptr, this, nullptr);
        m_tabView->tabBar()->removeEventFilter(this);
    }
    m_tabView = tabView;
    if (m_tabView) {
        // The tab view shows only the selected tab's view.
        m_tabView->tabBar()->hide();
        m_tabView->setDocumentMode(true);
        m_tabView->tabBar()->installEventFilter(this);
        connect(
            m_tabView, &QTabWidget::currentChanged, this, &QMTabViewController::tabViewDidSelectTabViewItem);
    }
    updateGeometry();
    update();
}

bool QMTabViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The hidden bar is told of every tab added, removed or renamed.
    if (m_tabView && watched == m_tabView->tabBar()
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        tabViewDidChangeNumberOfTabViewItems();
    // Something showed the bar again, so hide it once more. The event is still passed on below,
    // since the filter watches without swallowing.
    if (m_tabView && watched == m_tabView->tabBar() && event->type() == QEvent::Show)
        m_tabView->tabBar()->hide();
    return QWidget::eventFilter(watched, event);
}

void QMTabViewController::tabViewDidSelectTabViewItem(int)
{
    update();
}

void QMTabViewController::tabViewDidChangeNumberOfTabViewItems()
{
    // The hint's width depends on the number of tabs, so the layout has to ask again: a third tab
    // takes it from 160 to 240. A mere change of selection needs no more than the repaint.
    updateGeometry();
    update();
}

QSize QMTabViewController::sizeHint() const
{
    // Without tabs, or without a tab view, the hint still has room for one tab, 80 by 26.
    const int n = m_tabView ? m_tabView->count() : 0;
    return { std::max(1, n) * tabWidth, barHeight };
}

QRect QMTabViewController::tabRect(int index) const
{
    return { index * tabWidth, 0, tabWidth, barHeight };
}

int QMTabViewController::tabIndexAt(double x) const
{
    if (!m_tabView || x < 0)
        return -1;
    // A tab owns its left edge but not its right one: x = 79.9 gives 0, x = 80 gives 1 and x = 170
    // gives 2. Negative x has been turned away above.
    const int index = static_cast<int>(std::floor(x / tabWidth));
    if (index >= m_tabView->count() || m_tabView->tabText(index).isEmpty())
        return -1;
    return index;
}

void QMTabViewController::paintEvent(QPaintEvent*)
{
    if (!m_tabView)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int n = m_tabView->count();
    const int selected = m_tabView->currentIndex();
    QFont label = font();
    label.setPointSizeF(11);
    painter.setFont(label);
    for (int i = 0; i < n; ++i) {
        // The half-pixel inset centres the one-pixel outline on whole pixels, so it stays sharp
        // with antialiasing on.
        const QRectF r = QRectF(tabRect(i)).adjusted(0.5, 2.5, -0.5, -1.5);
        // The left, middle and right buttons: rounded only at the bar's ends.
        const double radius = 6;
        // The outline runs clockwise from the top left. At a rounded corner the line stops 6 short
        // and a curve with the corner as its control point closes the gap; a single tab is both
        // first and last and gets all four.
        QPainterPath path;
        const bool first = i == 0;
        const bool last = i == n - 1;
        path.moveTo(r.left() + (first ? radius : 0), r.top());
        path.lineTo(r.right() - (last ? radius : 0), r.top());
        if (last)
            path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
        path.lineTo(r.right(), r.bottom() - (last ? radius : 0));
        if (last)
            path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
        path.lineTo(r.left() + (first ? radius : 0), r.bottom());
        if (first)
            path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
        path.lineTo(r.left(), r.top() + (first ? radius : 0));
        if (first)
            path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
        path.closeSubpath();
        // From the palette, so a dark desktop gets dark tabs.
        const QPalette& colours = palette();
        const QColor face
            = i == selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Button);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, face.lighter(112));
        fill.setColorAt(1, face.darker(110));
        painter.setPen(QPen(colours.color(QPalette::Mid), 1));
        painter.setBrush(fill);
        painter.drawPath(path);
        painter.setPen(colours.color(i == selected ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(r, Qt::AlignCenter, m_tabView->tabText(i));
    }
    // The focus ring is drawn after the loop so that no neighbouring tab paints over it.
    if (hasFocus() && selected >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(tabRect(selected)).adjusted(2, 4, -2, -3), 4, 4);
    }
}

void QMTabViewController::mousePressEvent(QMouseEvent* event)
{
    const int index = tabIndexAt(event->position().x());
    if (index < 0 || !m_tabView)
        return;
    m_tabView->setCurrentIndex(index);
}

void QMTabViewController::keyPressEvent(QKeyEvent* event)
{
    if (!m_tabView || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right))
        return QWidget::keyPressEvent(event);
    const int direction = event->key() == Qt::Key_Left ? -1 : 1;
    // Steps over tabs with empty labels, which a press cannot select either. There is no wrapping:
    // with no labelled tab left in that direction the selection stays and the key is still used
    // up.
    for (int i = m_tabView->currentIndex() + direction; i >= 0 && i < m_tabView->count(); i += direction) {
        if (!m_tabView->tabText(i).isEmpty()) {
            m_tabView->setCurrentIndex(i);
            return;
        }
    }
}
