/*
 * Offers texture sizes in doubling steps and passes the choice to the control, then shows whatever
 * size the control reports.
 */
#include "ui/timeline/QMTextureSizePopUp.h"

#include "timeline/QMTextureSizeControl.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QAbstractItemView>

QMTextureSizePopUp::QMTextureSizePopUp(QMTextureSizeControl& control, int maxTextureSize, QWidget* parent)
    : QComboBox(parent)
    , m_control(control)
{
    setObjectName(QStringLiteral("textureSizePopUp"));
    setAccessibleName(QStringLiteral("Photo size"));
    setToolTip(QStringLiteral("Size of the photos' textures; larger sizes need more video memory"));
    setFont(QMTimeLineArtwork::labelFont());
    // A limit of 300 gives 64, 128 and 256. A limit below 64 still leaves the 64 entry, so the
    // list is never empty.
    for (int size = smallestSize; size <= largestSize && size <= std::max(maxTextureSize, smallestSize);
         size *= 2)
        addItem(QStringLiteral("%1 x %1").arg(size), size);
    selectCurrentSize();
    // The list it pops up and its parts are named too, for screen readers.
    view()->setAccessibleName(QStringLiteral("Photo sizes"));
    for (QWidget* part : findChildren<QWidget*>())
        if (part->accessibleName().isEmpty())
            part->setAccessibleName(QStringLiteral("Photo sizes"));
    // activated comes only from the user's choice, so setCurrentIndex in selectCurrentSize does
    // not ask the control again.
    connect(this, &QComboBox::activated, this, [this](int index) { chooseSize(itemData(index).toInt()); });
}

void QMTextureSizePopUp::selectCurrentSize()
{
    const int index = findData(m_control.textureSize());
    // A size that is not in the list leaves the selection as it was.
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

bool QMTextureSizePopUp::chooseSize(int size)
{
    const bool changed = m_control.getTextureSizeFrom(size);
    // Runs whether or not the size changed, which puts the old entry back after a refusal.
    selectCurrentSize();
    return changed;
}
