/*
 * Finds out whether the desktop prefers dark and, if so, gives the application a dark style and
 * palette. Reading and judging are separate: desktopSources collects raw values from the session
 * bus, the environment and a file, schemeFrom turns them into a scheme without touching the
 * system, and apply acts on the result. A source that cannot be read stays empty and passes the
 * decision on to the next.
 */
#include "ui/platform/QMDesktopPalette.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

namespace {

QMDesktopPalette::Scheme schemeOfThemeName(QString name)
{
    // Lower case makes the endings match in any spelling: "Adwaita:dark" and "Yaru-Dark" are dark.
    // Any other name that is not blank counts as light, so noPreference means that no name was
    // given.
    name = name.trimmed().toLower();
    if (name.isEmpty())
        return QMDesktopPalette::Scheme::noPreference;
    return name.endsWith(QLatin1String(":dark")) || name.endsWith(QLatin1String("-dark"))
            || name.endsWith(QLatin1String("_dark"))
        ? QMDesktopPalette::Scheme::dark
        : QMDesktopPalette::Scheme::light;
}

// gtk-3.0/settings.ini: [Settings] with gtk-application-prefer-dark-theme and gtk-theme-name.
QMDesktopPalette::Scheme schemeOfGtkSettings(const QString& text)
{
    bool inSettings = false;
    // The theme name is only remembered, because a prefer-dark line may still follow:
    // "gtk-theme-name=Adwaita" and then "gtk-application-prefer-dark-theme=1" gives dark. If the
    // name appears twice, the last one counts.
    QMDesktopPalette::Scheme byName = QMDesktopPalette::Scheme::noPreference;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header switches this off again, so equal keys in other sections
            // are ignored.
            inSettings = line.compare(QLatin1String("[Settings]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSettings || equals < 0)
            continue;
        // A commented line such as "# gtk-theme-name=X" keeps its "#" in the key and matches
        // nothing.
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed().toLower();
        if (key == QLatin1String("gtk-application-prefer-dark-theme")) {
            // Other values, such as 0, do not mean light; they leave the decision to the theme
            // name.
            if (value == QLatin1String("1") || value == QLatin1String("true"))
                return QMDesktopPalette::Scheme::dark;
        } else if (key == QLatin1String("gtk-theme-name")) {
            byName = schemeOfThemeName(value);
        }
    }
    return byName;
}

} // namespace

QMDesktopPalette::Scheme QMDesktopPalette::schemeFrom(const Sources& sources)
{
    // A value of 0, or one not known here, falls through to the GTK sources just as a missing
    // portal does.
    if (sources.portal) {
        if (*sources.portal == 1)
            return Scheme::dark;
        if (*sources.portal == 2)
            return Scheme::light;
    }
    // A light name decides too: GTK_THEME set to "Adwaita" gives light even if the settings file
    // prefers dark.
    if (const Scheme s = schemeOfThemeName(sources.gtkThemeVariable); s != Scheme::noPreference)
        return s;
    return schemeOfGtkSettings(sources.gtkSettings);
}

QMDesktopPalette::Sources QMDesktopPalette::desktopSources()
{
    Sources sources;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage read = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        // A desktop without a portal answers at once; a hung one must not hold up the start.
        const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
        // An error or a timeout arrives as another message type and leaves the portal value unset.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            QVariant value = reply.arguments().constFirst();
            // The value comes wrapped in a variant, once or (older portals) twice.
            while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
                value = qvariant_cast<QDBusVariant>(value).variant();
            bool ok = false;
            // A value that is not a number also leaves the portal unset, rather than storing the 0
            // that toUInt returns on failure.
            const uint scheme = value.toUInt(&ok);
            if (ok)
                sources.portal = scheme;
        }
    }
    sources.gtkThemeVariable = qEnvironmentVariable("GTK_THEME");
    QFile settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/gtk-3.0/settings.ini"));
    // Without the file the text stays empty, which schemeOfGtkSettings reads as no preference. The
    // read is capped at 64 KiB.
    if (settings.open(QIODevice::ReadOnly))
        sources.gtkSettings = QString::fromUtf8(settings.read(64 * 1024));
    return sources;
}

bool QMDesktopPalette::isDark(const QPalette& palette)
{
    // Compares background with text instead of using a fixed threshold: darkPalette gives about 55
    // against 229, so it counts as dark. Equal values do not.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QPalette QMDesktopPalette::darkPalette()
{
    const QColor window(53, 54, 58);
    const QColor base(36, 37, 40);
    const QColor text(228, 228, 230);
    const QColor disabledText(128, 129, 133);
    const QColor highlight(53, 132, 228);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(45, 46, 50));
    p.setColor(QPalette::ToolTipBase, QColor(30, 31, 34));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(62, 63, 68));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Light, QColor(82, 83, 88));
    p.setColor(QPalette::Midlight, QColor(70, 71, 76));
    p.setColor(QPalette::Mid, QColor(44, 45, 48));
    p.setColor(QPalette::Dark, QColor(28, 29, 31));
    p.setColor(QPalette::Shadow, QColor(12, 12, 14));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(120, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(180, 140, 255));
    // The calls above name no group and so set all three; these overrides for inactive and
    // disabled must come after them or they would be overwritten.
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(70, 90, 120));
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    // Disabled fields take the window's colour, so they no longer stand out as places to type.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 84));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}

bool QMDesktopPalette::apply(QApplication& application, const Sources& sources)
{
    // After a successful call the palette is dark, so calling this again changes nothing and
    // returns false.
    if (schemeFrom(sources) != Scheme::dark || isDark(QApplication::palette()))
        return false;
    // Fusion draws every control from the palette, so the whole window turns dark.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(fusion);
    // Reached even when Fusion cannot be created; the palette then goes onto the style already in
    // use.
    application.setPalette(darkPalette());
    return true;
}

bool QMDesktopPalette::apply(QApplication& application)
{
    // The sources are read before the palette is tested, so the portal may be asked even when the
    // palette is already dark.
    return apply(application, desktopSources());
}
