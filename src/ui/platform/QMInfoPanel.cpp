/*
 * Builds a fixed-size column of centred labels once, in the constructor, and afterwards changes
 * only the version line. Each showing sets that text first, then shows the window, fits it to the
 * screen and brings it forward.
 */
#include "ui/platform/QMInfoPanel.h"

#include "app/services/QMHelpCommands.h"
#include "ui/controls/QMShownText.h"
#include "ui/platform/QMScreenFit.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

QMInfoPanel::QMInfoPanel(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("About Quillmere"));
    setAccessibleName(windowTitle());
    qmCloseWithEscape(*this);
    auto* icon = new QLabel(this);
    icon->setAccessibleName(tr("Quillmere icon"));
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("quillmere")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("Quillmere"), this);
    name->setAccessibleName(name->text());
    QFont big = name->font();
    // Scaled from the label's own font rather than set outright, so 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(this);
    qmMakeShownTextLabel(*m_version, tr("Version"));
    m_version->setAlignment(Qt::AlignCenter);
    auto* about = new QLabel(tr("Animated three-dimensional photo shows."), this);
    about->setAccessibleName(about->text());
    about->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(m_version);
    layout->addSpacing(8);
    layout->addWidget(about);
    // The window follows the layout's size hint, so the user cannot resize it and a longer version
    // text widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void QMInfoPanel::showInfoPanel(double version)
{
    qmSetShownText(*m_version, QMHelpCommands::infoPanelVersionText(version));
    show();
    // Comes after show(), since the fit measures the frame, decoration included.
    qmKeepOnScreen(*this);
    raise();
    activateWindow();
}

QString QMInfoPanel::versionText() const
{
    return m_version->text();
}
