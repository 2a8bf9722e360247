#pragma once
// The photo-size pop-up of the track options: one entry per texture size the graphics card
// takes. Choosing one asks the timeline to load every track's media at that size; when the
// timeline declines (the user cancelled its memory warning) the old size shows again.
#include <QComboBox>

class QMTextureSizeControl;

class QMTextureSizePopUp : public QComboBox {
    Q_OBJECT
public:
    static constexpr int smallestSize = 64;
    static constexpr int largestSize = 2048;

    // Offers 64 up to the smaller of 2048 and maxTextureSize.
    QMTextureSizePopUp(QMTextureSizeControl& control, int maxTextureSize, QWidget* parent = nullptr);

    // Shows the timeline's current size (after a project was read, for instance).
    void selectCurrentSize();
    int selectedSize() const { return currentData().toInt(); }
    // What choosing the entry of that size does; false when the size stayed.
    bool chooseSize(int size);

private:
    QMTextureSizeControl& m_control;
};
