#pragma once
// How a title or caption looks: font, colours, outline, shadow, alignment, background and where
// it sits. Behaviors hand it to the drawing as one interned text (encoded()), which a record can
// carry byte for byte; the drawing reads it back with decode().
#include <QString>

struct QMTitleColour {
    float red = 1, green = 1, blue = 1, alpha = 1;
    bool operator==(const QMTitleColour&) const = default;
};

struct QMTitleStyle {
    enum Alignment { Left = 0, Centre = 1, Right = 2 };
    enum VerticalPlace { Top = 0, Middle = 1, Bottom = 2 };
    enum Background { NoBackground = 0, ColourBackground = 1, FrameBackground = 2 };
    enum Placement { OnPicture = 0, BelowPicture = 1 };

    QString fontFamily = QStringLiteral("DejaVu Sans");
    float fontSize = 0.12f; // letter height as a share of the picture's height
    QMTitleColour colour {};
    float outline = 0; // outline width as a share of the letter height
    QMTitleColour outlineColour { 0, 0, 0, 1 };
    bool shadow = true;
    int alignment = Centre;
    int verticalPlace = Middle;
    int background = NoBackground;
    QMTitleColour backgroundColour { 0, 0, 0, 0.6f };
    int placement = OnPicture;

    QString encoded() const;
    // Fields of a text that does not give them keep their defaults.
    static QMTitleStyle decode(const QString& text);
    bool operator==(const QMTitleStyle&) const = default;
};

// What a caption shows of each picture, in the text a behavior hands on: the drawing puts in the
// picture's own file name, date or description.
namespace QMTitleSource {
inline const QString fileName = QStringLiteral("\x01"
                                               "file-name");
inline const QString date = QStringLiteral("\x01"
                                           "date");
inline const QString description = QStringLiteral("\x01"
                                                  "description");
} // namespace QMTitleSource
