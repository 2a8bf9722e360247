#pragma once
// The desktop's light or dark preference and a palette that follows it. A platform theme that
// already gives the program the desktop's palette is left alone; without one (Qt's own default
// is light) the preference is read from the desktop portal's "color-scheme" setting, then from
// GTK's theme choice (GTK_THEME, gtk-3.0/settings.ini), and a dark preference gets a dark palette.
#include <QPalette>
#include <QString>

#include <optional>

class QApplication;

class QMDesktopPalette {
public:
    enum class Scheme { noPreference, light, dark };

    // What the desktop says, from its sources as they were read; the first that has a preference
    // decides. portal: the portal's value (0 none, 1 dark, 2 light), none when there is no portal.
    struct Sources {
        std::optional<uint> portal;
        QString gtkThemeVariable; // GTK_THEME, e.g. "Adwaita:dark"
        QString gtkSettings; // the text of gtk-3.0/settings.ini
    };
    static Scheme schemeFrom(const Sources& sources);
    // The sources of this session (the portal is asked over the session bus, briefly).
    static Sources desktopSources();

    static bool isDark(const QPalette& palette);
    // A complete dark palette: every role and group, with readable disabled texts.
    static QPalette darkPalette();

    // Gives the application the dark palette when the desktop prefers dark and its palette is
    // light; true when it did.
    static bool apply(QApplication& application, const Sources& sources);
    static bool apply(QApplication& application);
};
