#pragma once
// A style for making a show in one step: a small declarative description (a JSON file) of the
// layers of the photo track and of the behavior items to place on them, over the whole show, over
// each photo's time or around each change of photo. Numbers in it may be expressions
// (QMStyleExpression) over the show's figures, so one style fits any number of photos and any
// beat. Styles ship in the resources' "Styles" folder; users add their own in
// $XDG_DATA_HOME/Quillmere/Styles, where a file of the same name replaces the shipped one.
#include "document/QMStyleExpression.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

struct QMShowStyleLayer {
    QString title;
    bool shape = false; // a container layer
    bool active = true; // an inactive container hides what it holds
};

enum class QMShowSpan {
    Show, // once, over the whole show
    Photo, // once per photo, over its time (i the photo)
    Change, // once per change of photo, around its frame (i the photo that comes)
};

struct QMShowStyleItem {
    int layer = 1;
    QString className;
    QMShowSpan span = QMShowSpan::Show;
    QString when; // made only where this is not 0; empty: always
    QString start = QStringLiteral("0"); // frames from the span's start
    QString length = QStringLiteral("length"); // frames
    QVariantMap options; // behavior keys; texts may hold ${expressions}
    std::vector<std::pair<QString, QString>> seize; // (fraction of the item 0..1, level)
    // The behavior shows the photos one after another: it is told where each photo's time starts
    // (its "TurnStarts"), so its changes fall on the beats too.
    bool turns = false;
};

struct QMShowStyle {
    QString identifier; // the file's name without ".json"
    QString name;
    QString description;
    double secondsPerPhoto = 4; // without music, or when asked for
    int textureSize = 1024;
    int order = 100; // place in lists
    std::vector<QMShowStyleLayer> layers; // of the photo track, after its own row
    std::vector<std::pair<QString, QString>> let; // named values, in order
    QMStyleExpression::Functions define;
    std::vector<QMShowStyleItem> items; // on the photo track
    std::vector<QMShowStyleItem> camera; // on the camera track's one layer
    std::vector<QMShowStyleItem> light; // on the light track: layer 1 colour, 2 position
    QStringList requiredClasses() const;

    static std::optional<QMShowStyle> fromJson(
        const QByteArray& json, const QString& identifier, QString* error);
    // The folders searched, shipped first; later ones replace styles of the same identifier.
    static QStringList folders();
    // Every readable style, by order then name; unreadable files are reported in errors.
    static std::vector<QMShowStyle> available(QStringList* errors = nullptr);
    static std::optional<QMShowStyle> named(const QString& identifierOrName, QString* error = nullptr);
};
