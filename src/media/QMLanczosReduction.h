#pragma once
// Makes an 8-bit RGB picture smaller exactly as libvips's resize does at its defaults (Lanczos 3,
// the vertical pass first, each pass rounded to 8 bits), with libvips's own coefficients,
// positions and rounding, so the pixels are the same. The passes are vector multiply-adds over
// whole rows: the horizontal pass runs on the picture turned on its side. Changes of size libvips
// makes another way are declined: enlarging, and reducing a side by 4 or more (libvips first
// box-shrinks that side).
#include "media/QMImage.h"

class QMLanczosReduction {
public:
    // The widest vector instructions the processor has, or narrower ones (each gives the same
    // pixels; the choice is there so that each can be checked on one machine).
    enum class Instructions { Best, Sse2, Plain };

    // Into result at width x height, or false when declined.
    static bool reduce(const QMImage& source, int width, int height, QMImage& result,
        Instructions instructions = Instructions::Best);
};
