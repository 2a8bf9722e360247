#pragma once
// What one movie export renders: size, format, frame range and starting camera, as one value that
// the export dialogue fills (QMExportDialogue, the dialogue's rules without widgets) or the command
// line parses. Also the resolution and format tables the dialogue's menus are made from.
#include "media/QMAudioTrack.h"

#include <QCommandLineOption>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class AlertPresenter;
class QCommandLineParser;
class Settings;

// The resolution menu, indexed by its tags; 15 stands for the custom fields, 0 for nothing. The
// video sizes 720p to 2160p come after it, so stored tags up to 15 keep their meaning.
inline constexpr std::array<std::array<std::int32_t, 2>, 20> QMResolutions = { { { 0, 0 }, { 720, 576 },
    { 360, 288 }, { 240, 192 }, { 720, 480 }, { 360, 240 }, { 240, 160 }, { 320, 240 }, { 160, 120 },
    { 2560, 1600 }, { 1920, 1200 }, { 1680, 1050 }, { 1440, 900 }, { 1024, 768 }, { 800, 600 }, { 0, 0 },
    { 1280, 720 }, { 1920, 1080 }, { 2560, 1440 }, { 3840, 2160 } } };
inline constexpr int QMCustomResolutionTag = 15;
inline constexpr int QMLastResolutionTag = int(QMResolutions.size()) - 1;
// The video sizes by the names people know them by ("1080p", "4k"); an empty size for others.
QSize qmNamedVideoSize(const QString& name);

// The format menu's codec types, indexed by its tags: 'mp4v', 'avc1', 'dvcp', 'dvc ', 'raw ', and
// 'avc1' once more for "MPEG-4 for the web", an .mp4 file rather than a QuickTime movie.
inline constexpr std::array<std::uint32_t, 6> QMQTFormats
    = { 0x6d703476u, 0x61766331u, 0x64766370u, 0x64766320u, 0x72617720u, 0x61766331u };
inline constexpr int QMWebFormatTag = 5;
QString qmFormatName(int tag);

// How hard the compressed formats compress, as the codec quality the writer takes: QuickTime's
// codecMaxQuality, codecHighQuality and codecNormalQuality.
enum class QMExportQuality : std::int32_t { Maximum = 1023, High = 768, Normal = 512 };

struct QMExportSettings {
    enum class Camera { Default, Main };

    QSize size { 360, 240 };
    int formatTag = 0;
    // Frames to render, both included; absent ones follow the marks (or the last animation).
    std::optional<int> firstFrame;
    std::optional<int> lastFrame;
    // Where the export's camera starts: the export view's default camera or the main view's.
    Camera camera = Camera::Default;
    // Absent: Maximum for the original formats, High for the web.
    std::optional<QMExportQuality> quality;
    // Full paths; none for a silent movie.
    QMSoundtrack soundtrack;

    // 30 for NTSC DV (tag 3), 25 for every other format: each timeline frame is one movie frame.
    static int framesPerSecondForFormatTag(int tag) { return tag == 3 ? 30 : 25; }
    int framesPerSecond() const { return framesPerSecondForFormatTag(formatTag); }
    std::uint32_t codecType() const;
    bool formatTagIsValid() const { return formatTag >= 0 && formatTag < int(QMQTFormats.size()); }
    bool isWebFormat() const { return formatTag == QMWebFormatTag; }
    bool isDV() const { return formatTag == 2 || formatTag == 3; }
    QMExportQuality effectiveQuality() const
    {
        return quality.value_or(isWebFormat() ? QMExportQuality::High : QMExportQuality::Maximum);
    }
    // "mp4" for the web format, "mov" for the others.
    QString fileSuffix() const;
    // The size the export view draws at: the width a multiple of 8 within 32 to 8000 (the view
    // draws only whole groups of 8 columns), the height within 32 to 8000; for DV its display
    // shape, 768 × 576 (PAL) or 640 × 480 (NTSC).
    QSize renderedSize() const;
};

// Export settings by purpose: a size, a format and a quality under a name people choose by.
struct QMExportPreset {
    QString identifier; // "web-1080p", as render --preset takes it
    QString name; // "Web 1080p", as the dialogue shows it
    QString description;
    QSize size;
    int formatTag = 0;
    QMExportQuality quality = QMExportQuality::High;
    // The preset's size, format and quality; the rest of the settings stay.
    void applyTo(QMExportSettings& settings) const;
    // True when the settings have this preset's size, format and quality.
    bool matches(const QMExportSettings& settings) const;
};
// Web 1080p, Web 4K, Phone (vertical), Square, Archive, in that order.
const std::vector<QMExportPreset>& qmExportPresets();
// By identifier or name, without regard to case; none for another.
const QMExportPreset* qmExportPresetNamed(const QString& name);

// quillmere-cli render PROJECT -o OUT.mov [--size WxH|1080p] [--format 0-5] [--quality Q] [--from F]
// [--to L] [--camera default|main] [--chunk K/N] [--audio FILE]. False with a message for bad usage.
struct QMRenderArguments {
    QString project;
    QString output;
    QMExportSettings settings;
    // The K-th (from 1) of N equal pieces of the range; 0 of 0 for all of it.
    int chunk = 0;
    int chunks = 0;
    QString audio; // replaces the project's sound files
    bool help = false;
};
// Piece k (from 1) of n of the frames first to last: equal pieces, the first ones a frame longer
// when they do not divide evenly, together every frame once. Empty (last < first) when n exceeds
// the frame count and k is past it.
std::pair<int, int> qmChunkOfRange(int first, int last, int k, int n);
// The output with the format's ending: a different ending is replaced (and a note says so), a
// name without one is kept as it is (a device, a pipe).
QString qmOutputPathForFormat(const QString& output, const QMExportSettings& settings, QString* note);
// The options of render, as the command line's parser takes them.
QList<QCommandLineOption> qmRenderOptions();
// The parsed options and the positional arguments after the subcommand's name.
bool qmRenderArgumentsFrom(const QCommandLineParser& parser, const QStringList& positional,
    QMRenderArguments& parsed, QString& error);
// The same with a parser of its own over the arguments after "render".
bool qmParseRenderArguments(const QStringList& arguments, QMRenderArguments& parsed, QString& error);
QString qmRenderUsage();

// The export dialogue's accessory panel as logic: what its controls show and what they make of
// the user's choices. The desktop dialogue mirrors this state in its widgets.
class QMExportDialogue {
public:
    static constexpr int kMaximumFilenameLength = 31;

    // Prepares the panel for a project: the format from "ExportFormatType", the resolution whose
    // table size equals movieExportSize (else custom), the custom fields from movieExportSize.
    QMExportDialogue(const QSizeF& movieExportSize, int textureSize, const Settings& defaults);

    // The save panel's check: a name of at most 31 characters, extension included; a longer one
    // shows "Export to QuickTime Error" and is refused.
    static bool isValidFilename(const QString& path, AlertPresenter* alerts);
    // The first table index (0 to 14, then the video sizes) whose size equals the export size, or 15.
    static int resolutionTagForSize(const QSizeF& size);
    // Rounded toward zero to a multiple of 8, then clamped to 32 to 8000.
    static int roundedCustomWidth(int width);
    static int preselectedFormatTag(const Settings& defaults);
    // After an export: its format ("ExportFormatType"), quality and size are the next
    // dialogue's and new documents' start.
    static const QString qualityDefaultsKey; // "ExportQuality"
    static const QString widthDefaultsKey; // "ExportWidth"
    static const QString heightDefaultsKey; // "ExportHeight"
    static void rememberSettings(const QMExportSettings& settings, Settings& defaults);

    // exportQuickTimeOptionsHaveChanged: by sender.
    void resolutionMenuDidChange(int tag);
    void customWidthDidChange(int width);
    void setCustomHeight(int height) { m_customHeight = height; }
    // The control with tag 1: the custom fields become the export size; returns width / height.
    float applyCustomSize();
    void setFormatTag(int tag) { m_formatTag = tag; }
    void setCamera(QMExportSettings::Camera camera) { m_camera = camera; }
    // Absent: the format's own default.
    void setQuality(std::optional<QMExportQuality> quality) { m_quality = quality; }

    int formatTag() const { return m_formatTag; }
    int resolutionTag() const { return m_resolutionTag; }
    int customWidth() const { return m_customWidth; }
    int customHeight() const { return m_customHeight; }
    bool customFieldsEnabled() const { return m_resolutionTag == QMCustomResolutionTag; }
    // Set when the resolution menu chose custom: the width field's text is selected for editing.
    bool customWidthSelected() const { return m_customWidthSelected; }
    QString photoSizeInfo() const;
    QSizeF movieExportSize() const { return m_movieExportSize; }

    // After the save panel: the export size by the menu (table or custom fields) and the choices.
    QMExportSettings exportSettings();

    // A purpose (an index of qmExportPresets()): its format, its size (the table's entry or the
    // custom fields) and its quality. The dialogue starts with the one last exported with,
    // "ExportPreset" in the defaults.
    void choosePreset(int index);
    // The preset the choices amount to, or -1 ("Custom").
    int matchingPreset() const;
    // Keeps the preset of these choices (or none) for the next export.
    void rememberChoices(Settings& defaults) const;
    static const QString presetDefaultsKey; // "ExportPreset"

private:
    QSizeF m_movieExportSize;
    int m_textureSize;
    int m_formatTag = 0;
    int m_resolutionTag = QMCustomResolutionTag;
    int m_customWidth = 0;
    int m_customHeight = 0;
    bool m_customWidthSelected = false;
    QMExportSettings::Camera m_camera = QMExportSettings::Camera::Default;
    std::optional<QMExportQuality> m_quality;
};

// The export's progress line: "Frame 120 of 250 — 0:04 left" (the time left once three frames
// have shown the pace).
QString qmExportProgressText(int frame, int count, qint64 elapsedMilliseconds);
