#pragma once
// "New Show from Photos…": the photos (thumbnails, in an order the user drags or sorts by date
// taken or name), optional music, a style and a length; what it makes is the same project as
// quillmere-cli make for the same choices.
#include "document/QMShowMaker.h"

#include <QDialog>

#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QMThumbnailLoader;

class QMNewShowDialog : public QDialog {
    Q_OBJECT
public:
    explicit QMNewShowDialog(QWidget* parent = nullptr);
    ~QMNewShowDialog() override;

    // The choices, also for tests and tools that fill the dialogue without the file panels.
    void setPhotos(const QStringList& filesOrFolders); // replaces the list; folders give their media
    void addPhotos(const QStringList& filesOrFolders);
    QStringList photos() const;
    void sortPhotos(QMShowMaker::Order order);
    void setMusic(const QString& file);
    QString music() const { return m_music; }
    bool selectStyle(const QString& identifierOrName);
    const QMShowStyle* selectedStyle() const;
    // 0: fit the music.
    void setSecondsPerPhoto(double seconds);
    double secondsPerPhoto() const;

    QMShowRequest request() const;
    // The project for the choices (beats of the music found once and kept); none with the reason.
    std::optional<Dictionary> makeProject(QString* error = nullptr) const;

    // Widgets, for tests.
    QListWidget* photoList() const { return m_list; }
    QPushButton* makeButton() const { return m_make; }

private:
    void chooseFiles();
    void chooseFolder();
    void chooseMusic();
    void removeSelected();
    void update();
    void thumbnailReady(const QString& path);

    std::vector<QMShowStyle> m_styles;
    QString m_music;
    QString m_title;
    QListWidget* m_list = nullptr;
    QComboBox* m_sort = nullptr;
    QComboBox* m_style = nullptr;
    QLabel* m_styleDescription = nullptr;
    QLabel* m_musicLabel = nullptr;
    QPushButton* m_noMusic = nullptr;
    QRadioButton* m_fit = nullptr;
    QRadioButton* m_perPhoto = nullptr;
    QDoubleSpinBox* m_seconds = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_make = nullptr;
    QMThumbnailLoader* m_thumbnails = nullptr;
};
