/*
 * Paints a cell in two passes: the style draws the background, selection and focus, then the title
 * and an optional theme icon go on top. The display text alone decides, through split, whether
 * there is an icon.
 */
#include "ui/library/QMTextFieldCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

QMTextFieldCell::Parts QMTextFieldCell::split(const QString& text)
{
    // "Blur@star" gives the title "Blur" and the image "star"; "a@b@c" makes three pieces and is
    // shown whole.
    const QStringList pieces = text.split(QLatin1Char('@'));
    if (pieces.size() == 2)
        return { pieces[0], pieces[1] };
    return { text, {} };
}

QFont QMTextFieldCell::font()
{
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    return font;
}

void QMTextFieldCell::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption has filled in the text and icon from the index; left there, the style would
    // draw them beneath ours.
    background.text.clear();
    background.icon = QIcon();
    // Selection and focus as the style draws them; the text is ours.
    if (const QWidget* widget = option.widget)
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const Parts parts = split(index.data(Qt::DisplayRole).toString());
    const QRect frame = background.rect;
    painter->save();
    int x = frame.x() + textInset;
    if (!parts.imageName.isEmpty()) {
        const QIcon icon = QIcon::fromTheme(parts.imageName);
        // A 20-pixel row gives a 16-pixel icon placed 2 below the top; a 12-pixel row shrinks the
        // icon to 12.
        const int side = std::min(16, frame.height());
        icon.paint(painter, QRect(x, frame.y() + (frame.height() - side) / 2, side, side));
        x = frame.x() + titleAfterImage;
    }
    painter->setFont(font());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->setPen(
        selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text));
    QFont f = font();
    // Only the weight is taken from the item's font role; its family and size are ignored.
    f.setBold(index.data(Qt::FontRole).value<QFont>().bold());
    painter->setFont(f);
    painter->drawText(QRect(x, frame.y(), frame.right() - x, frame.height()),
        Qt::AlignVCenter | Qt::AlignLeft, parts.title);
    painter->restore();
}

QSize QMTextFieldCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 20));
    return size;
}
