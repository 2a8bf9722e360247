/*
 * Keeps one 3-D point in step across number fields, sliders and two plane views. m_selection is
 * the master copy: a slider or field edit enters through update3DSelection, a pick in a plane
 * through selectorWorldDidChange, and a caller's point through set3DSelection, which store it and
 * then refresh the other controls. m_showing is raised while sliders and fields are written, so
 * their change signals do not come back as edits. The scale slider serves both planes and is
 * refitted after edits and calls, but not after picks.
 */
#include "ui/window/QM3DSelectorView.h"

#include "ui/window/QM3DSelectorModel.h"
#include "ui/window/QM3DSelectorWorldView.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char* const kAxisNames[3] = { "X", "Y", "Z" };
// The lower end stays above zero because the plane views divide by the scale.
constexpr int kScaleMinimum = 2;
constexpr int kScaleMaximum = 400;
} // namespace

QM3DSelectorView::QM3DSelectorView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Position picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleTextField = new QLabel(this);
    m_titleTextField->setAccessibleName(QStringLiteral("Picker title"));
    m_titleTextField->hide();
    layout->addWidget(m_titleTextField);

    m_tabView = new QTabWidget(this);
    m_tabView->setAccessibleName(QStringLiteral("Position picker tabs"));
    layout->addWidget(m_tabView);

    auto* values = new QWidget;
    values->setAccessibleName(QStringLiteral("Values"));
    auto* grid = new QGridLayout(values);
    for (int axis = 0; axis < 3; ++axis) {
        const QString name = QString::fromLatin1(kAxisNames[axis]);
        auto* label = new QLabel(name, values);
        auto* slider = new QSlider(Qt::Horizontal, values);
        // Sliders reach 100 either side, the fields 1000: typing 250 leaves the slider at its end,
        // 100, while the selection keeps 250.
        slider->setRange(-sliderRange, sliderRange);
        slider->setAccessibleName(name + QStringLiteral(" slider"));
        auto* field = new QDoubleSpinBox(values);
        field->setRange(-1000, 1000);
        field->setDecimals(2);
        field->setAccessibleName(name);
        label->setBuddy(field);
        grid->addWidget(label, axis, 0);
        grid->addWidget(slider, axis, 1);
        grid->addWidget(field, axis, 2);
        m_sliders[size_t(axis)] = slider;
        m_fields[size_t(axis)] = field;
        // Tags pair up by axis, even for the slider and odd for the field, so the Y slider sends 2
        // and the Y field 3.
        connect(slider, &QSlider::valueChanged, this, [this, axis] {
            if (!m_showing)
                update3DSelection(axis * 2);
        });
        connect(field, &QDoubleSpinBox::valueChanged, this, [this, axis] {
            if (!m_showing)
                update3DSelection(axis * 2 + 1);
        });
    }
    m_tabView->addTab(values, QStringLiteral("Values"));

    auto* visual = new QWidget;
    visual->setAccessibleName(QStringLiteral("Visual"));
    auto* visualLayout = new QGridLayout(visual);
    m_scaleS = new QSlider(Qt::Horizontal, visual);
    m_scaleS->setRange(kScaleMinimum, kScaleMaximum);
    m_scaleS->setValue(40);
    m_scaleS->setAccessibleName(QStringLiteral("Scale"));
    m_xyWorldView = new QM3DSelectorWorldView(visual);
    m_xzWorldView = new QM3DSelectorWorldView(visual);
    m_xyWorldView->setWorldTitle(QStringLiteral("X"), QStringLiteral("Y"), false);
    m_xzWorldView->setWorldTitle(QStringLiteral("X"), QStringLiteral("Z"), true);
    m_xyWorldView->setScaleSlider(m_scaleS);
    m_xzWorldView->setScaleSlider(m_scaleS);
    visualLayout->addWidget(m_xyWorldView, 0, 0);
    visualLayout->addWidget(m_xzWorldView, 0, 1);
    auto* scaleLabel = new QLabel(QStringLiteral("Scale"), visual);
    scaleLabel->setBuddy(m_scaleS);
    visualLayout->addWidget(scaleLabel, 1, 0);
    visualLayout->addWidget(m_scaleS, 1, 1);
    m_tabView->addTab(visual, QStringLiteral("Visual"));
    // A new scale changes how the point is drawn, not the point itself, so nothing is announced.
    connect(m_scaleS, &QSlider::valueChanged, this, [this] {
        m_xyWorldView->update();
        m_xzWorldView->update();
    });
    connect(m_xyWorldView, &QM3DSelectorWorldView::selectorWorldDidChange, this,
        &QM3DSelectorView::selectorWorldDidChange);
    connect(m_xzWorldView, &QM3DSelectorWorldView::selectorWorldDidChange, this,
        &QM3DSelectorView::selectorWorldDidChange);
    m_tabView->setCurrentIndex(1);
}

void QM3DSelectorView::setTitle(const QString& title)
{
    m_titleTextField->setText(title);
}

// Sliders take whole numbers, so 2.4 shows as 2 there; m_selection is only read here and keeps its
// fraction.
void QM3DSelectorView::showSelection()
{
    m_showing = true;
    for (size_t axis = 0; axis < 3; ++axis) {
        m_sliders[axis]->setValue(int(std::lround(m_selection[axis])));
        m_fields[axis]->setValue(m_selection[axis]);
    }
    m_showing = false;
}

void QM3DSelectorView::setScaleSlider()
{
    m_scaleS->setValue(int(QM3DSelectorModel::adjustedScale(
        m_scaleS->value(), m_selection[0], m_selection[1], m_selection[2], kScaleMinimum, kScaleMaximum)));
}

void QM3DSelectorView::set3DSelection(float x, float y, float z)
{
    m_selection = { x, y, z };
    showSelection();
    setScaleSlider();
    m_xyWorldView->setWorldSelection(x, y);
    m_xzWorldView->setWorldSelection(x, z);
}

void QM3DSelectorView::update3DSelection(int tag)
{
    // Redisplay is 6, which would give axis 3, past the end of the arrays, so it leaves before the
    // division.
    if (tag == Redisplay) {
        update();
        return;
    }
    const size_t axis = size_t(tag / 2);
    const bool fromSlider = tag % 2 == 0;
    m_selection[axis] = fromSlider ? float(m_sliders[axis]->value()) : float(m_fields[axis]->value());
    // Without the guard a field value of 2.4 would set the slider to 2, whose signal would then
    // overwrite the selection with 2.
    m_showing = true;
    if (fromSlider)
        m_fields[axis]->setValue(m_selection[axis]);
    else
        m_sliders[axis]->setValue(int(std::lround(m_selection[axis])));
    m_showing = false;
    m_xyWorldView->setWorldSelection(m_selection[0], m_selection[1]);
    m_xzWorldView->setWorldSelection(m_selection[0], m_selection[2]);
    setScaleSlider();
    emit selector3DDidChange(this);
}

// x belongs to both planes; the sender's vertical value is y or z depending on the plane. The
// other plane alone needs the new point, as the sender already holds it. The scale is left as it
// is, so during a drag a pointer position keeps its world value.
void QM3DSelectorView::selectorWorldDidChange(QM3DSelectorWorldView* sender)
{
    if (sender == m_xyWorldView) {
        m_selection[0] = float(sender->worldSelectionX());
        m_selection[1] = float(sender->worldSelectionY());
        m_xzWorldView->setWorldSelection(m_selection[0], m_selection[2]);
    } else {
        m_selection[0] = float(sender->worldSelectionX());
        m_selection[2] = float(sender->worldSelectionY());
        m_xyWorldView->setWorldSelection(m_selection[0], m_selection[1]);
    }
    showSelection();
    emit selector3DDidChange(this);
}

void QM3DSelectorView::displayValuesTab()
{
    m_tabView->setCurrentIndex(0);
    m_titleTextField->hide();
}

void QM3DSelectorView::displayVisualTab()
{
    m_tabView->setCurrentIndex(1);
    // An empty title stays hidden and so leaves no blank row above the tabs.
    m_titleTextField->setVisible(!m_titleTextField->text().isEmpty());
}
