#pragma once
// The preferences window: switches, the background colour, the frame rate and the photo size
// from which a size change asks first, over QMPreferences, which decides everything.
#include "ui/preferences/QMPreferences.h"

#include <QWidget>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class QMPreferencesWindow : public QWidget {
    Q_OBJECT
public:
    explicit QMPreferencesWindow(QMPreferences& preferences, QWidget* parent = nullptr);

    // Fills the window from the keys and brings it forward.
    void showPreferences();

    QMPreferences& preferences() { return m_preferences; }

    // The visible text of each switch.
    static QString switchTitle(QMPreferences::Tag tag);

private:
    void refresh();
    void chooseColor();
    void showColor();

    QMPreferences& m_preferences;
    std::map<QMPreferences::Tag, QCheckBox*> m_switches;
    QPushButton* m_colorWell = nullptr;
    QComboBox* m_fpsPopUp = nullptr;
    QComboBox* m_photoSizePopUp = nullptr;
    QLabel* m_vramInfo = nullptr;
    bool m_refreshing = false;
};
