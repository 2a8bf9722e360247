/*
 * Gathers photos, music, a style and a length from the user and turns them into a show project.
 * The rows of m_list hold the photos themselves: photos() reads the paths back in row order, and
 * there is no second list to keep in step. Changes to the choices lead to update(), which derives
 * the texts and enabled states from the current values. Accepting the dialogue only closes it;
 * makeProject() does the work when called, passing request() and the beats of the music to
 * QMShowMaker. Thumbnails can arrive later and are matched to rows by path.
 */
#include "ui/window/QMNewShowDialog.h"

#include "document/QMThumbnailLoader.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

constexpr int kThumbnailSide = 96;
// An item's text is only the file name, so the full path is kept under this role. Reading, sorting
// and thumbnail updates all identify a row by it.
constexpr int kPathRole = Qt::UserRole + 1;

QIcon placeholderIcon()
{
    QPixmap pixmap(kThumbnailSide, kThumbnailSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    // With a side of 96 the frame runs from 8.5 to 87.5 across and from 16.5 to 79.5 down, so
    // opposite margins are equal. The half pixels put the one-pixel pen on pixel centres.
    painter.drawRect(QRectF(8.5, 16.5, kThumbnailSide - 17, kThumbnailSide - 33));
    return QIcon(pixmap);
}

} // namespace

QMNewShowDialog::QMNewShowDialog(QWidget* parent)
    : QDialog(parent)
    , m_styles(QMShowStyle::available())
    , m_thumbnails(new QMThumbnailLoader(kThumbnailSide, 0, 32 << 20, this))
{
    setWindowTitle(QStringLiteral("New Show from Photos"));
    setAccessibleName(windowTitle());

    m_list = new QListWidget;
    m_list->setAccessibleName(QStringLiteral("Photos of the show"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_list->setGridSize(QSize(kThumbnailSide + 24, kThumbnailSide + 36));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Snap);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setWordWrap(true);
    m_list->setMinimumSize(560, 260);
    m_list->setToolTip(QStringLiteral("Drag the photos into the order of the show"));

    auto* addFiles = new QPushButton(QStringLiteral("Add Photos…"));
    auto* addFolder = new QPushButton(QStringLiteral("Add Folder…"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove the selected photos"));
    m_sort = new QComboBox;
    m_sort->setAccessibleName(QStringLiteral("Sort the photos"));
    m_sort->addItem(QStringLiteral("Sort by Date Taken"));
    m_sort->addItem(QStringLiteral("Sort by Name"));
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(addFiles);
    photoButtons->addWidget(addFolder);
    photoButtons->addWidget(remove);
    photoButtons->addStretch();
    photoButtons->addWidget(m_sort);

    m_musicLabel = new QLabel;
    m_musicLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* chooseMusicButton = new QPushButton(QStringLiteral("Choose…"));
    chooseMusicButton->setAccessibleName(QStringLiteral("Choose the music"));
    m_noMusic = new QPushButton(QStringLiteral("No Music"));
    auto* musicRow = new QHBoxLayout;
    musicRow->addWidget(m_musicLabel, 1);
    musicRow->addWidget(chooseMusicButton);
    musicRow->addWidget(m_noMusic);

    m_style = new QComboBox;
    m_style->setAccessibleName(QStringLiteral("Style"));
    // Row i of the combo box must stay m_styles[i], because selectStyle() and selectedStyle() use
    // one index for both. Sorting the box or adding an entry of another kind would break that.
    for (const QMShowStyle& style : m_styles)
        m_style->addItem(style.name, style.identifier);
    m_styleDescription = new QLabel;
    m_styleDescription->setWordWrap(true);

    m_fit = new QRadioButton(QStringLiteral("Fit the music"));
    m_perPhoto = new QRadioButton(QStringLiteral("Seconds per photo:"));
    m_seconds = new QDoubleSpinBox;
    m_seconds->setAccessibleName(QStringLiteral("Seconds per photo"));
    // The minimum is above 0, so a length typed here cannot be mistaken for the 0 with which
    // secondsPerPhoto() reports fitting the music.
    m_seconds->setRange(0.5, 60);
    m_seconds->setSingleStep(0.5);
    m_seconds->setDecimals(1);
    m_seconds->setValue(3);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_fit);
    lengthRow->addSpacing(12);
    lengthRow->addWidget(m_perPhoto);
    lengthRow->addWidget(m_seconds);
    lengthRow->addStretch();
    // There is no music at first, so the fixed length is the only choice that can apply.
    m_perPhoto->setChecked(true);

    m_summary = new QLabel;
    m_summary->setAccessibleName(QStringLiteral("Summary"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Music:"), musicRow);
    form->addRow(QStringLiteral("Style:"), m_style);
    form->addRow(QString(), m_styleDescription);
    form->addRow(QStringLiteral("Length:"), lengthRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    m_make = buttons->addButton(QStringLiteral("Make Show"), QDialogButtonBox::AcceptRole);
    m_make->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Photos and movies, in the order they are shown:")));
    layout->addWidget(m_list, 1);
    layout->addLayout(photoButtons);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);

    connect(addFiles, &QPushButton::clicked, this, &QMNewShowDialog::chooseFiles);
    connect(addFolder, &QPushButton::clicked, this, &QMNewShowDialog::chooseFolder);
    connect(remove, &QPushButton::clicked, this, &QMNewShowDialog::removeSelected);
    // activated comes only from the user's choice, also when the same entry is picked again, so a
    // rearranged list can be sorted once more. It stays silent when sortPhotos() sets the index,
    // which would otherwise call itself.
    connect(m_sort, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        sortPhotos(index == 0 ? QMShowMaker::Order::DateTaken : QMShowMaker::Order::Name);
    });
    connect(chooseMusicButton, &QPushButton::clicked, this, &QMNewShowDialog::chooseMusic);
    connect(m_noMusic, &QPushButton::clicked, this, [this] { setMusic(QString()); });
    connect(m_style, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { update(); });
    // The two radio buttons exclude each other, so checking either one toggles m_fit and this one
    // connection covers both.
    connect(m_fit, &QRadioButton::toggled, this, [this] { update(); });
    connect(m_seconds, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { update(); });
    // The count in the summary and the state of Make Show depend on the rows, so they follow each
    // insertion and removal, whichever method caused it.
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this, [this] { update(); });
    connect(m_list->model(), &QAbstractItemModel::rowsRemoved, this, [this] { update(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A photo whose thumbnail failed keeps the placeholder and stays in the show.
    connect(m_thumbnails, &QMThumbnailLoader::thumbnailReady, this, [this](const QString& path, bool failed) {
        if (!failed)
            thumbnailReady(path);
    });
    // The first call has to come after all widgets exist, since update() uses them without
    // checking.
    update();
}

QMNewShowDialog::~QMNewShowDialog() = default;

void QMNewShowDialog::setPhotos(const QStringList& filesOrFolders)
{
    // clear() resets the model and does not report removed rows, so the connections above stay
    // silent; the update() at the end of addPhotos() covers this, even when no media is found.
    m_list->clear();
    // Needed when the new list is a single file: addPhotos() leaves the title alone in that case,
    // and the name of the previous folder would remain.
    m_title.clear();
    addPhotos(filesOrFolders);
}

// Appends the media to the list. A path that is already there is not filtered out here and gets
// another row. The title survives only while the show comes from one folder: adding anything to a
// list with photos clears it.
void QMNewShowDialog::addPhotos(const QStringList& filesOrFolders)
{
    // A show of one folder is named after it, as make names it.
    if (m_list->count() == 0 && filesOrFolders.size() == 1 && QFileInfo(filesOrFolders[0]).isDir())
        m_title = QFileInfo(QFileInfo(filesOrFolders[0]).absoluteFilePath()).fileName();
    else if (m_list->count() > 0 || filesOrFolders.size() != 1)
        m_title.clear();
    // Only the new media are sorted, by the order shown in the combo box. Rows already in the list
    // keep their places, so an arrangement made by hand is not lost.
    const QStringList media = QMShowMaker::ordered(QMShowMaker::collectMedia(filesOrFolders),
        m_sort->currentIndex() == 0 ? QMShowMaker::Order::DateTaken : QMShowMaker::Order::Name);
    // Built on the first call and shared by all items. It cannot be a global constant, as a
    // QPixmap needs the application object to exist.
    static const QIcon placeholder = placeholderIcon();
    for (const QString& path : media) {
        auto* item = new QListWidgetItem(placeholder, QFileInfo(path).fileName());
        item->setData(kPathRole, path);
        item->setToolTip(path);
        // Without this flag a dragged photo cannot be dropped onto another item, where it could
        // overwrite that item's data.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        m_list->addItem(item);
        // The row is already in the list when its thumbnail is asked for, so thumbnailReady() can
        // find it later if the image is still null here.
        const QImage thumbnail = m_thumbnails->thumbnail(path);
        if (!thumbnail.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    }
    update();
}

QStringList QMNewShowDialog::photos() const
{
    QStringList paths;
    for (int row = 0; row < m_list->count(); ++row)
        paths << m_list->item(row)->data(kPathRole).toString();
    return paths;
}

// Reorders the existing items instead of making new ones, so thumbnails that have already arrived
// are kept.
void QMNewShowDialog::sortPhotos(QMShowMaker::Order order)
{
    // The paths must be read before the loop below empties the list.
    const QStringList sorted = QMShowMaker::ordered(photos(), order);
    // Also decides how photos added later are sorted among themselves.
    m_sort->setCurrentIndex(order == QMShowMaker::Order::Name ? 1 : 0);
    std::vector<QListWidgetItem*> items;
    // takeItem() gives up ownership without deleting, so the items belong to this vector until
    // addItem() hands them back.
    while (m_list->count() > 0)
        items.push_back(m_list->takeItem(0));
    // Each item is used once: for the rows A, B, A sorted to A, A, B, the first A takes item 0 and
    // sets its slot to null, so the second A finds item 2. This relies on ordered() returning
    // exactly the paths it was given, duplicates included, as the search result is used unchecked.
    for (const QString& path : sorted) {
        const auto it = std::find_if(items.begin(), items.end(),
            [&](QListWidgetItem* item) { return item && item->data(kPathRole).toString() == path; });
        m_list->addItem(*it);
        *it = nullptr;
    }
}

void QMNewShowDialog::setMusic(const QString& file)
{
    m_music = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    // Fitting needs music, so removing the music falls back to the fixed length. m_music is set
    // first because the toggle runs update(), which reads it.
    if (m_music.isEmpty() && m_fit->isChecked())
        m_perPhoto->setChecked(true);
    update();
}

// Takes the first style whose identifier or name matches, ignoring case. Without a match the
// selection stays as it was.
bool QMNewShowDialog::selectStyle(const QString& identifierOrName)
{
    for (int i = 0; i < int(m_styles.size()); ++i) {
        if (m_styles[std::size_t(i)].identifier.compare(identifierOrName, Qt::CaseInsensitive) == 0
            || m_styles[std::size_t(i)].name.compare(identifierOrName, Qt::CaseInsensitive) == 0) {
            m_style->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The pointer goes into m_styles, which is filled once in the constructor, so it is valid as long
// as the dialogue. It is null when there are no styles.
const QMShowStyle* QMNewShowDialog::selectedStyle() const
{
    const int index = m_style->currentIndex();
    return index >= 0 && index < int(m_styles.size()) ? &m_styles[std::size_t(index)] : nullptr;
}

// Zero or less means fitting, but only with music, so setMusic() has to come first. Otherwise the
// spin box limits the value: 0 without music becomes 0.5, and 90 becomes 60.
void QMNewShowDialog::setSecondsPerPhoto(double seconds)
{
    if (seconds <= 0 && !m_music.isEmpty()) {
        m_fit->setChecked(true);
    } else {
        m_perPhoto->setChecked(true);
        m_seconds->setValue(seconds);
    }
}

double QMNewShowDialog::secondsPerPhoto() const
{
    return m_fit->isChecked() && !m_music.isEmpty() ? 0 : m_seconds->value();
}

QMShowRequest QMNewShowDialog::request() const
{
    QMShowRequest request;
    request.photos = photos();
    request.music = m_music;
    request.secondsPerPhoto = secondsPerPhoto();
    request.title = m_title;
    return request;
}

std::optional<Dictionary> QMNewShowDialog::makeProject(QString* error) const
{
    // Checked before the music is read, so a missing style fails without that work.
    const QMShowStyle* style = selectedStyle();
    if (!style) {
        if (error)
            *error = QStringLiteral("No show style was found.");
        return std::nullopt;
    }
    const QMShowRequest choices = request();
    std::optional<QMBeats> beats;
    if (!choices.music.isEmpty()) {
        // Chosen music without readable beats ends the attempt with a reason; it is not treated
        // like a show without music, for which project() gets a null pointer.
        beats = QMShowMaker::beatsOf(choices.music);
        if (!beats) {
            if (error)
                *error = QStringLiteral("The music \"%1\" has no sound that can be read.")
                             .arg(QFileInfo(choices.music).fileName());
            return std::nullopt;
        }
    }
    return QMShowMaker::project(choices, *style, beats ? &*beats : nullptr, error);
}

void QMNewShowDialog::chooseFiles()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Add Photos"), pictures,
        QStringLiteral(
            "Photos and movies (*.jpg *.jpeg *.png *.tif *.tiff *.heic *.heif *.webp *.avif *.gif *.bmp "
            "*.psd *.mov *.mp4 *.m4v *.avi *.mpg *.mpeg *.dv);;All files (*)"));
    // An empty list means the panel was cancelled. Passing it on would clear m_title.
    if (!files.isEmpty())
        addPhotos(files);
}

void QMNewShowDialog::chooseFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Add Folder"), pictures);
    if (!folder.isEmpty())
        addPhotos({ folder });
}

void QMNewShowDialog::chooseMusic()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose Music"), music,
        QStringLiteral(
            "Music (*.mp3 *.m4a *.aac *.ogg *.oga *.opus *.flac *.wav *.aif *.aiff);;All files (*)"));
    if (!file.isEmpty()) {
        // The music is set before the button is checked, so the update() caused by the toggle
        // already sees it. Only this panel switches to fitting; setMusic() alone keeps the chosen
        // length.
        setMusic(file);
        m_fit->setChecked(true);
    }
}

void QMNewShowDialog::removeSelected()
{
    // Deleting a list item also takes it out of its list. selectedItems() returns a separate list
    // of pointers, so the deletions do not disturb the loop.
    qDeleteAll(m_list->selectedItems());
    update();
}

// Hides QWidget::update(): a call inside this class refreshes texts and enabled states and does
// not request a repaint.
void QMNewShowDialog::update()
{
    const QMShowStyle* style = selectedStyle();
    m_styleDescription->setText(style ? style->description : QStringLiteral("No show style was found."));
    m_musicLabel->setText(m_music.isEmpty() ? QStringLiteral("None") : QFileInfo(m_music).fileName());
    m_musicLabel->setToolTip(m_music);
    m_noMusic->setEnabled(!m_music.isEmpty());
    m_fit->setEnabled(!m_music.isEmpty());
    // The seconds are locked only while fitting really applies, the same condition under which
    // secondsPerPhoto() returns 0.
    m_seconds->setEnabled(!m_fit->isChecked() || m_music.isEmpty());
    const int count = m_list->count();
    // The first matching case wins. Twelve photos at 3 seconds without music give "12 photos, 3
    // seconds each."; with music, the fit button chooses between the last two texts.
    m_summary->setText(count == 0 ? QStringLiteral("Add photos or a folder to make a show of.")
            : m_music.isEmpty()
            ? QStringLiteral("%1 photos, %2 seconds each.").arg(count).arg(m_seconds->value())
            : m_fit->isChecked()
            ? QStringLiteral("%1 photos over the music, changing on its beats.").arg(count)
            : QStringLiteral("%1 photos, changing on the music's beats about every %2 seconds.")
                  .arg(count)
                  .arg(m_seconds->value()));
    m_make->setEnabled(count > 0 && style);
}

// The signal carries only the path, so the image is fetched from the loader. All rows are searched
// because a photo can be listed twice, or may have been removed in the meantime.
void QMNewShowDialog::thumbnailReady(const QString& path)
{
    const QImage thumbnail = m_thumbnails->thumbnail(path);
    if (thumbnail.isNull())
        return;
    for (int row = 0; row < m_list->count(); ++row)
        if (QListWidgetItem* item = m_list->item(row); item->data(kPathRole).toString() == path)
            item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
}
