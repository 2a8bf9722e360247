#pragma once
// The project's photo size as the photo-size menu shows and changes it. The timeline controller
// implements it.
class QMTextureSizeControl {
public:
    virtual ~QMTextureSizeControl() = default;

    virtual int textureSize() const = 0;
    // From the warning size on, an alert asks first; every track's media is loaded again at the
    // new size. False when the size stays (cancelled, the same or not a menu size).
    virtual bool getTextureSizeFrom(int size) = 0;
};
