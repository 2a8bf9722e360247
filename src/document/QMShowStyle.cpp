/*
 * Reads show styles from JSON files and checks them, so that the code that builds a show gets
 * complete, consistent settings. fromJson() fills in a style, has readItems() parse its three item
 * lists, and then compares item layers with the layers that exist. Expressions are kept as text
 * and are not evaluated here. available() gathers the valid styles from the folders, and named()
 * picks one of them by identifier or name.
 */
#include "document/QMShowStyle.h"

#include "foundation/SupportPaths.h"
#include "media/QMResources.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <set>

namespace {

// A style file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxStyleFileSize = 1 << 20;

// Lets a style write a plain number where an expression is expected. 17 significant digits are
// enough to get exactly the same double back. A value that is neither number nor string, or is
// missing, becomes an empty string.
QString expressionText(const QJsonValue& value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

// A missing "Span" arrives as an empty string and means the whole show. The names are
// case-sensitive, and an unknown one gives no value, which readItems() reports as an error.
std::optional<QMShowSpan> spanNamed(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("show"))
        return QMShowSpan::Show;
    if (name == QLatin1String("photo"))
        return QMShowSpan::Photo;
    if (name == QLatin1String("change"))
        return QMShowSpan::Change;
    return std::nullopt;
}

bool readItems(const QJsonObject& root, const QString& key, std::vector<QMShowStyleItem>& out, QString& error)
{
    const QJsonValue list = root.value(key);
    // A missing list is fine, because a style need not have items for every track.
    if (list.isUndefined())
        return true;
    if (!list.isArray()) {
        error = QStringLiteral("\"%1\" must be a list").arg(key);
        return false;
    }
    int index = 0;
    for (const QJsonValue& entry : list.toArray()) {
        ++index;
        // An entry that is not an object becomes an empty one here, so it has no class and is
        // refused by the check below.
        const QJsonObject o = entry.toObject();
        QMShowStyleItem item;
        item.className = o.value(QStringLiteral("Class")).toString();
        // A missing layer, or one that is not a whole number, counts as layer 1. The upper limit
        // depends on the track and is checked in fromJson().
        item.layer = o.value(QStringLiteral("Layer")).toInt(1);
        const std::optional<QMShowSpan> span = spanNamed(o.value(QStringLiteral("Span")).toString());
        if (item.className.isEmpty() || !span || item.layer < 1) {
            error
                = QStringLiteral("item %1 of \"%2\" needs a \"Class\", a \"Layer\" from 1 and a \"Span\" of "
                                 "show, photo or change")
                      .arg(index)
                      .arg(key);
            return false;
        }
        item.span = *span;
        item.when = expressionText(o.value(QStringLiteral("When")));
        // The contains() tests keep the defaults of QMShowStyleItem for a missing key; reading it
        // regardless would replace them with an empty expression. "When" needs no test, as an
        // empty text there means no condition.
        if (o.contains(QStringLiteral("Start")))
            item.start = expressionText(o.value(QStringLiteral("Start")));
        if (o.contains(QStringLiteral("Length")))
            item.length = expressionText(o.value(QStringLiteral("Length")));
        item.options = o.value(QStringLiteral("Options")).toObject().toVariantMap();
        item.turns = o.value(QStringLiteral("Turns")).toBool(false);
        for (const QJsonValue& point : o.value(QStringLiteral("Seize")).toArray()) {
            const QJsonArray pair = point.toArray();
            if (pair.size() != 2) {
                error = QStringLiteral("item %1 of \"%2\": each seize point is [time, level]")
                            .arg(index)
                            .arg(key);
                return false;
            }
            item.seize.emplace_back(expressionText(pair[0]), expressionText(pair[1]));
        }
        if (item.seize.size() > 32) {
            error = QStringLiteral("item %1 of \"%2\" has more than 32 seize points").arg(index).arg(key);
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

} // namespace

// Covers all three tracks and lists a class once, in the order of first use.
QStringList QMShowStyle::requiredClasses() const
{
    QStringList classes;
    for (const auto* list : { &items, &camera, &light })
        for (const QMShowStyleItem& item : *list)
            if (!classes.contains(item.className))
                classes.append(item.className);
    return classes;
}

std::optional<QMShowStyle> QMShowStyle::fromJson(
    const QByteArray& json, const QString& identifier, QString* error)
{
    // The first problem found is the one reported: the checks after the parsing run only while
    // this is empty, and a style is returned only if it stays empty.
    QString why;
    QJsonParseError parse {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    QMShowStyle style;
    style.identifier = identifier;
    const QJsonObject root = document.object();
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        why = parse.error != QJsonParseError::NoError
            ? QStringLiteral("not JSON (%1 at %2)").arg(parse.errorString()).arg(parse.offset)
            : QStringLiteral("not a JSON object");
    } else {
        // A style without a name goes by its identifier, which available() takes from the file
        // name.
        style.name = root.value(QStringLiteral("Name")).toString(identifier);
        style.description = root.value(QStringLiteral("Description")).toString();
        style.secondsPerPhoto = root.value(QStringLiteral("SecondsPerPhoto")).toDouble(4);
        style.textureSize = root.value(QStringLiteral("TextureSize")).toInt(1024);
        style.order = root.value(QStringLiteral("Order")).toInt(100);
        // The order matters: the first layer listed is layer 1 for the items, because 0 is the
        // track's own row.
        for (const QJsonValue& entry : root.value(QStringLiteral("Layers")).toArray()) {
            const QJsonObject o = entry.toObject();
            style.layers.push_back(
                { o.value(QStringLiteral("Title")).toString(), o.value(QStringLiteral("Shape")).toBool(false),
                    o.value(QStringLiteral("Active")).toBool(true) });
        }
        // "Let" is a list of [name, expression] so that later values may use earlier ones.
        for (const QJsonValue& entry : root.value(QStringLiteral("Let")).toArray()) {
            const QJsonArray pair = entry.toArray();
            if (pair.size() == 2 && pair[0].isString())
                style.let.emplace_back(pair[0].toString(), expressionText(pair[1]));
            else
                why = QStringLiteral("each entry of \"Let\" is [name, expression]");
        }
        // Unlike "Let", this is an object and so carries no order. The definitions are handed over
        // together whenever an expression is evaluated.
        const QJsonObject define = root.value(QStringLiteral("Define")).toObject();
        for (auto it = define.begin(); it != define.end(); ++it)
            style.define[it.key()] = expressionText(it.value());
        if (why.isEmpty() && (style.secondsPerPhoto <= 0 || style.secondsPerPhoto > 600))
            why = QStringLiteral("\"SecondsPerPhoto\" must be above 0 and at most 600");
        if (why.isEmpty() && !std::set<int> { 64, 128, 256, 512, 1024, 2048 }.count(style.textureSize))
            why = QStringLiteral("\"TextureSize\" must be 64, 128, 256, 512, 1024 or 2048");
        // Together with the track's own row, 31 layers use bits 0 to 31 of the layer masks that
        // the show maker writes.
        if (why.isEmpty() && (style.layers.empty() || style.layers.size() > 31))
            why = QStringLiteral("\"Layers\" must list 1 to 31 layers");
        // The return value can be ignored, since readItems() sets why whenever it returns false.
        if (why.isEmpty())
            readItems(root, QStringLiteral("Items"), style.items, why);
        if (why.isEmpty())
            readItems(root, QStringLiteral("Camera"), style.camera, why);
        if (why.isEmpty())
            readItems(root, QStringLiteral("Light"), style.light, why);
        // This can only be checked once both layers and items are read. readItems() has already
        // refused layers below 1.
        for (const QMShowStyleItem& item : style.items)
            if (why.isEmpty() && item.layer > int(style.layers.size()))
                why = QStringLiteral("an item of %1 is on layer %2, which the style does not have")
                          .arg(item.className)
                          .arg(item.layer);
        for (const QMShowStyleItem& item : style.camera)
            if (why.isEmpty() && item.layer != 1)
                why = QStringLiteral("camera items go on layer 1");
        for (const QMShowStyleItem& item : style.light)
            if (why.isEmpty() && item.layer > 2)
                why = QStringLiteral("light items go on layer 1 (colour) or 2 (position)");
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return style;
}

QStringList QMShowStyle::folders()
{
    // The order matters to available(), where a style from a later folder replaces one with the
    // same identifier. The user's own folder therefore comes after the program's resources.
    QStringList result { qmResourcePath(QStringLiteral("Styles")) };
    result.append(SupportPaths::applicationSupportPath() + QStringLiteral("/Styles"));
    return result;
}

std::vector<QMShowStyle> QMShowStyle::available(QStringList* errors)
{
    // Keyed by identifier so that a later file takes the place of an earlier one. A file that
    // fails to load replaces nothing: a broken copy in the user's folder is reported, and the
    // supplied style of that name stays available.
    std::map<QString, QMShowStyle> byIdentifier;
    for (const QString& folder : folders()) {
        const QDir dir(folder);
        for (const QFileInfo& info :
            dir.entryInfoList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
            QFile file(info.absoluteFilePath());
            QString error;
            std::optional<QMShowStyle> style;
            // The size is tested before opening, and the read below has the same limit in case the
            // file grows in between.
            if (!info.isFile() || info.size() > kMaxStyleFileSize)
                error = QStringLiteral("not a style file of a sensible size");
            else if (!file.open(QIODevice::ReadOnly))
                error = file.errorString();
            else
                style = fromJson(file.read(kMaxStyleFileSize), info.completeBaseName(), &error);
            if (style)
                byIdentifier[style->identifier] = std::move(*style);
            else if (errors)
                errors->append(QStringLiteral("%1: %2").arg(info.absoluteFilePath(), error));
        }
    }
    std::vector<QMShowStyle> result;
    // The map yields the styles sorted by identifier. The stable sort then goes by "Order" and
    // name, so styles equal in both stay in identifier order.
    for (auto& [identifier, style] : byIdentifier)
        result.push_back(std::move(style));
    std::stable_sort(result.begin(), result.end(), [](const QMShowStyle& a, const QMShowStyle& b) {
        return a.order != b.order ? a.order < b.order : a.name.localeAwareCompare(b.name) < 0;
    });
    return result;
}

std::optional<QMShowStyle> QMShowStyle::named(const QString& identifierOrName, QString* error)
{
    QStringList known;
    // The first match in the order of available() wins, whether by identifier or by name, and
    // upper and lower case are treated alike. Files that could not be read are not mentioned here,
    // as no error list is passed.
    for (QMShowStyle& style : available()) {
        if (style.identifier.compare(identifierOrName, Qt::CaseInsensitive) == 0
            || style.name.compare(identifierOrName, Qt::CaseInsensitive) == 0)
            return std::move(style);
        // Collected for the error message, which names every loaded style once the loop ends
        // without a match.
        known.append(style.identifier);
    }
    if (error)
        *error = QStringLiteral("no style \"%1\" (known: %2)")
                     .arg(identifierOrName, known.join(QStringLiteral(", ")));
    return std::nullopt;
}
