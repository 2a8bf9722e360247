#pragma once
// The library's title cell: a text "Title@image" shows the named image before the title,
// anything else only the text; black, 11 points.
#include <QStyledItemDelegate>

class QMTextFieldCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int textInset = 4;
    static constexpr int titleAfterImage = 25;

    using QStyledItemDelegate::QStyledItemDelegate;

    struct Parts {
        QString title;
        QString imageName; // empty: no image
    };
    // Exactly two pieces around "@" make a title and an image name.
    static Parts split(const QString& text);
    static QFont font();

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
