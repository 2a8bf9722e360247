#pragma once
// The info panel of the application menu: the program's icon, name and "Version %.2f".
#include <QWidget>

class QLabel;

class QMInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit QMInfoPanel(QWidget* parent = nullptr);

    // Sets the version line from the version number and brings the panel forward.
    void showInfoPanel(double version);
    QString versionText() const;

private:
    QLabel* m_version = nullptr;
};
