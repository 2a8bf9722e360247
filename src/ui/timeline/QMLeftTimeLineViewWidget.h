#pragma once
// The track header column, 154 pixels wide: one header per track with its visibility switch and
// title, and one row per layer with its active switch and title, shaded by layer kind. It paints
// the track model that QMLeftTimeLineView keeps; the switches' commands belong to the header's
// commands, so a click here only reports which switch or title it hit.
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QMLeftTimeLineView;
class QMTrackHeaderCommands;
class QMTrackHeaderDrop;
class QMenu;

// Which part of the header a point falls on.
struct QMTrackHeaderHit {
    enum class Zone { None, VisibilitySwitch, ActiveSwitch, Title };
    Zone zone = Zone::None;
    int track = -1;
    int layer = -1;
};

class QMLeftTimeLineViewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerWidth = 154;

    explicit QMLeftTimeLineViewWidget(QMLeftTimeLineView& tracks, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The hit areas of the switches: 0-22 for the track's, 22-40 for a shape layer's and 40-58 for
    // a parameter layer's; right of them, the title.
    QMTrackHeaderHit hitTest(const QPointF& point) const;

    // Where clicks, double clicks and the "Track" menu go; without commands the header only
    // reports its clicks.
    void setCommands(QMTrackHeaderCommands* commands) { m_commands = commands; }
    QMTrackHeaderCommands* commands() const { return m_commands; }
    // Where drops on the header go; without one the header takes no drops.
    void setDropTarget(QMTrackHeaderDrop* drop);
    QMTrackHeaderDrop* dropTarget() const { return m_drop; }
    // The album names of the "Set Media to Album" submenu.
    void setAlbumNamesProvider(std::function<QStringList()> provider) { m_albumNames = std::move(provider); }
    // Reads the photo library again (offered under the album list).
    void setAlbumsUpdater(std::function<void()> updater) { m_albumsUpdater = std::move(updater); }
    // Choosers for "Set Media to Files..." and "Set Media to Demos..."; by default a file
    // dialogue and a number dialogue. No value: cancelled.
    void setFilesChooser(std::function<std::optional<QStringList>()> chooser)
    {
        m_filesChooser = std::move(chooser);
    }
    void setDemoCountChooser(std::function<std::optional<int>()> chooser)
    {
        m_demoCountChooser = std::move(chooser);
    }
    // The title field while a row is renamed, else none.
    QLineEdit* titleEditor() const { return m_titleEditor; }
    // The menu as last built, for the window's tests and accessibility.
    QMenu* buildContextMenu(const QPointF& point);
    // "New Media Track" at the end of a header menu.
    void addNewMediaTrackAction(QMenu& popup);

signals:
    void headerClicked(const QMTrackHeaderHit& hit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void click(QMouseEvent* event, int clickCount);
    void drawInsertionMark(QPainter& painter) const;
    void commitTitle();
    void showTitleEditor();
    std::optional<QStringList> chooseFiles();
    std::optional<int> chooseDemoCount();

    QMLeftTimeLineView& m_tracks;
    QMTrackHeaderCommands* m_commands = nullptr;
    QMTrackHeaderDrop* m_drop = nullptr;
    std::function<QStringList()> m_albumNames;
    std::function<void()> m_albumsUpdater;
    std::function<std::optional<QStringList>()> m_filesChooser;
    std::function<std::optional<int>()> m_demoCountChooser;
    QLineEdit* m_titleEditor = nullptr;
};
