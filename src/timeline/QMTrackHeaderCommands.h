#pragma once
// What the track header column does with clicks and its "Track" context menu: the visibility and
// active switches, renaming a row, deleting tracks and layers, adding shape and parameter layers
// and setting a track's media. Every change goes through the track model's undoable commands or
// the controller's addAnimation and deleteAnimation. The header widget only translates events.
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QMTimeLineController;

enum class QMTrackAction {
    DeleteTrack,
    DeleteLayer,
    SetMediaAlbum, // the item's title is the album's name
    SetMediaFiles,
    SetMediaDemo,
    SetMediaTransparentDummy,
};

struct QMTrackMenuItem {
    QString title;
    QMTrackAction action;
    bool separatorBefore = false;
    std::vector<QMTrackMenuItem> submenu; // when not empty, the item only opens it
};

struct QMTrackMenu {
    QString title;
    std::vector<QMTrackMenuItem> items;
};

// Where the title field goes over a row, and its font.
struct QMTitleField {
    QRectF rect;
    bool bold = false;
    QString text;
};

class QMTrackHeaderCommands {
public:
    static constexpr int maxDemoPhotos = 1000;
    static constexpr double trackSwitchEnd = 22;
    static constexpr double shapeSwitchEnd = 40;
    static constexpr double parameterSwitchEnd = 58;

    explicit QMTrackHeaderCommands(QMTimeLineController& controller);

    // A click at header coordinates; clickCount 2 or more is a double click. True when a
    // switch changed. A double click elsewhere on a row starts editing its title.
    bool mouseDown(const QPointF& point, bool optionKey, int clickCount);

    // --- Title editing ---
    const std::optional<QMTitleField>& titleField() const { return m_titleField; }
    int editedTrack() const { return m_editedTrack; }
    int editedLayer() const { return m_editedLayer; }
    static QMTitleField titleFieldForRow(double rowY, bool trackRow, bool shapeLayer);
    // Renames the edited row (one undo step) and ends editing.
    void endEditing(const QString& text);
    void cancelEditing();

    // --- The "Track" context menu ---
    // The album names fill the "Set Media to Album" submenu. No menu below the last row.
    std::optional<QMTrackMenu> menuForEvent(const QPointF& point, const QStringList& albumNames);
    bool validateMenuItem(QMTrackAction action) const;
    int trackForContextMenu() const { return m_contextTrack; }
    int layerForContextMenu() const { return m_contextLayer; }
    void setContextRow(int track, int layer)
    {
        m_contextTrack = track;
        m_contextLayer = layer;
    }

    void contextMenuDeleteTrack();
    // A media track holding a transparent placeholder, below the context row's track (at the end
    // without one), for media to be dropped on; one undo step "New Media Track". Answers its index.
    int newMediaTrack();
    void contextMenuDeleteLayer();
    void contextMenuAddShapeLayer();
    void contextMenuAddParameterLayer();
    void contextMenuSetMediaAlbum(const QString& albumName);
    void contextMenuSetMediaFiles(const QStringList& paths);
    // Outside 1 to 1000 an alert, and nothing changes.
    void contextMenuSetMediaDemo(int numberOfPhotos);
    void contextMenuSetMediaTransparentDummy();

    // The open panel's title and types for "Set Media to Files...".
    static QString mediaFilesPanelTitle() { return QStringLiteral("Select Track Media"); }
    static QStringList mediaFileTypes();

private:
    bool validContextTrack() const;
    void deleteItemsOf(int track, int layer); // layer -1: the whole track
    template <class Setup> void setMedia(Setup setup);

    QMTimeLineController& m_controller;
    int m_contextTrack = -1;
    int m_contextLayer = -1;
    std::optional<QMTitleField> m_titleField;
    int m_editedTrack = -1;
    int m_editedLayer = -1;
};
