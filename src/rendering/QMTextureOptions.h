#pragma once
// The graphics facts that shape a texture's bitmap: whether rectangle textures are available (else
// every picture is squeezed into a square of the photo size) and how many texture units there are.
// Start-up fills them from the capability check; until then they are what Mesa reports.
struct QMTextureOptions {
    bool rectangleTextures = true;
    int textureUnits = 8;
    // False where nothing is drawn: textures take only their sizes from the pictures' headers and
    // keep no bitmaps.
    bool pictures = true;

    // The options new textures take when none are given.
    static QMTextureOptions current();
    static void setCurrent(const QMTextureOptions& options);
};
