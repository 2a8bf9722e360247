#pragma once
// Titles and captions over scene objects: the text laid out by Qt (bidirectional and combining
// scripts shaped by HarfBuzz) into a picture the size the object has on screen, kept as a texture
// in a small cache, and drawn over the object's face or in a band below it.
#include "animation/QMTitleStyle.h"

#include <QImage>
#include <QSize>
#include <QString>

class QMOpenGLObject;

class QMTitleDrawing {
public:
    // The title's picture: size in pixels of the face (or of the band below it), faceHeight the
    // face's own height in pixels (letter heights are shares of it). Premultiplied alpha.
    static QImage imageOfTitle(const QString& text, const QMTitleStyle& style, QSize size, int faceHeight);

    // The text an object shows: its title, or what its picture's file says for a caption source.
    static QString resolvedText(const QString& text, const QString& pictureFile);

    // Draws the object's title and caption, if any, over what was just drawn of it; the modelview
    // matrix is the scene's. Nothing without a graphical application (no fonts to be had).
    static void drawTitleOfObject(const QMOpenGLObject& object);
    static void drawText(const QMOpenGLObject& object, const QString* text, const QString* style);

    // Height of the band below a picture, as a share of the picture's height.
    static constexpr float bandShare = 0.25f;

    // Deletes the cached textures (the shared context current).
    static void releaseTextures();
};
