#pragma once
// The graphics facts that shape a texture's bitmap: whether rectangle textures are available (else
// every picture is squeezed into a square of the photo size) and how many texture units there are.
// Start-up fills them from the capability check; until then they are what Mesa reports.
struct QMTextureOptions {
    bool rectangleTextures = true;
    int textureUnits = 8;

    // The options new textures take when none are given.
    static QMTextureOptions current();
    static void setCurrent(const QMTextureOptions& options);
};
