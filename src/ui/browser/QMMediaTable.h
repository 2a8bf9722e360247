#pragma once
// A grid of thumbnails, three to a row: cells of 70 x 70 points, 3 points apart across and 2
// down, each picture fitted into its cell and centred on a white ground; the selected cell is
// filled with the selection colour. Only the cells on screen are asked for their pictures.
#include <QAbstractScrollArea>
#include <QImage>

class QMMediaTable;

class QMMediaTableDelegate {
public:
    virtual ~QMMediaTableDelegate() = default;
    virtual int numberOfItemsInMediaTable(QMMediaTable& table) = 0;
    // The picture of the item, or a null image while it is not there (yet).
    virtual QImage mediaTableImageAtIndex(QMMediaTable& table, int index) = 0;
    // Cells the table will show soon (the page after the one on screen), to be made ready.
    virtual void mediaTablePrefetch(QMMediaTable& table, int first, int last) { }
};

class QMMediaTable : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int cellSize = 70;
    static constexpr int columns = 3;
    static constexpr int horizontalSpacing = 3;
    static constexpr int verticalSpacing = 2;

    explicit QMMediaTable(QWidget* parent = nullptr);

    void setDelegate(QMMediaTableDelegate* delegate);
    // The number of items changed: the rows, the scroll range and the selection follow.
    void reloadData();
    int numberOfItems() const { return m_count; }
    int numberOfRows() const { return (m_count + columns - 1) / columns; }
    // The height of all rows.
    int contentHeight() const;

    int selectedIndex() const { return m_selected; } // -1 for none
    void setSelectedIndex(int index);
    // The item under a point of the viewport, or -1.
    int indexAt(const QPoint& point) const;
    QRect cellRect(int index) const; // in viewport coordinates
    // The items whose cells are (partly) on screen: [first, last], empty when last < first.
    std::pair<int, int> visibleRange() const;
    void scrollToIndex(int index);

    QSize sizeHint() const override;

signals:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    int leftMargin() const;

    QMMediaTableDelegate* m_delegate = nullptr;
    int m_count = 0;
    int m_selected = -1;
};
