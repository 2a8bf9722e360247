/*
 * Turns the choices for a movie export, made in a dialogue or on the command line, into one
 * QMExportSettings. The dialogue starts from stored defaults, keeps the menu choice and the custom
 * sides in step, and gives its result through exportSettings. The command line is parsed by Qt and
 * then checked option by option, with a preset applied before the options that may override it.
 * Both ways share the preset table and the table of format tags. Helper functions split frame
 * ranges, fit the file ending to the format and word the progress.
 */
#include "document/QMExportSettings.h"

#include <QCommandLineParser>

#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace {
// These limits hold for both sides of a rendered picture, except for the two DV formats with their
// fixed sizes. The usage text names the same numbers.
constexpr int kMinimumSide = 32;
constexpr int kMaximumSide = 8000;

// The whole text must be a number: "12px" is refused and not read as 12. On failure the value is
// set to 0, so callers must look at the result first.
bool parseInteger(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}
} // namespace

QSize qmNamedVideoSize(const QString& name)
{
    // Lower case makes "4K" and "1080P" work as well.
    const QString n = name.toLower();
    if (n == QLatin1String("720p"))
        return { 1280, 720 };
    if (n == QLatin1String("1080p"))
        return { 1920, 1080 };
    if (n == QLatin1String("1440p"))
        return { 2560, 1440 };
    if (n == QLatin1String("2160p") || n == QLatin1String("4k"))
        return { 3840, 2160 };
    // A default QSize is invalid, and that is how the caller tells an unknown name from a known
    // one.
    return {};
}

// The place in the list is the format tag, so a new name must go where its tag points. A tag
// outside the list gives an empty string.
QString qmFormatName(int tag)
{
    static const char* const names[]
        = { "MPEG-4", "H.264", "DV PAL", "DV NTSC", "Uncompressed", "MPEG-4 for the web" };
    return tag >= 0 && tag < int(std::size(names)) ? QString::fromLatin1(names[tag]) : QString();
}

QString QMExportSettings::fileSuffix() const
{
    return isWebFormat() ? QStringLiteral("mp4") : QStringLiteral("mov");
}

// Changes the file ending when it does not fit the format: trip.mov with the web format becomes
// trip.mp4. The note is written just when the path changes, so the caller should start with an
// empty one.
QString qmOutputPathForFormat(const QString& output, const QMExportSettings& settings, QString* note)
{
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    // Names without an ending and names that begin with a dot are left alone. Case does not count,
    // so trip.MOV stays as it is for a QuickTime format.
    if (suffix.isEmpty() || info.fileName().startsWith(QLatin1Char('.'))
        || suffix.compare(settings.fileSuffix(), Qt::CaseInsensitive) == 0)
        return output;
    // The suffix is the part after the last dot and does not include the dot. Thus my.trip.mov
    // loses its last three letters and keeps both dots.
    const QString corrected = output.left(output.size() - suffix.size()) + settings.fileSuffix();
    if (note)
        *note = QStringLiteral("%1 makes .%2 files: writing %3")
                    .arg(qmFormatName(settings.formatTag), settings.fileSuffix(), corrected);
    return corrected;
}

// Splits frames first to last, both included, into n adjoining pieces and returns piece k, counted
// from 1. Frames 0 to 9 in three pieces give 0 to 3, 4 to 6 and 7 to 9.
std::pair<int, int> qmChunkOfRange(int first, int last, int k, int n)
{
    const int count = last - first + 1;
    // An empty range is written as a last frame one before the first. Bad piece numbers give the
    // same, and the test on n also guards the division below.
    if (count <= 0 || n <= 0 || k < 1 || k > n)
        return { first, first - 1 };
    const int base = count / n;
    const int longer = count % n; // the first ones take one frame more
    // Earlier pieces took base frames apiece, plus one for each longer piece among them. For k = 3
    // of frames 0 to 9 in three pieces that is 0 + 2 * 3 + 1 = 7.
    const int start = first + (k - 1) * base + std::min(k - 1, longer);
    // With more pieces than frames the base is 0, and the pieces past the longer ones come out
    // empty.
    const int length = base + (k <= longer ? 1 : 0);
    return { start, start + length - 1 };
}

// An invalid tag falls back to the first format, so the table is not read outside its bounds.
std::uint32_t QMExportSettings::codecType() const
{
    return formatTagIsValid() ? QMQTFormats[size_t(formatTag)] : QMQTFormats[0];
}

// The size the frames are drawn at, which may differ from the chosen size. Tags 2 and 3 ignore the
// chosen size altogether.
QSize QMExportSettings::renderedSize() const
{
    // DV pictures are shown at 4:3 whatever their stored pixels: drawn at that shape with square
    // pixels, at the stored height, the writer scales them to the stored width.
    if (formatTag == 2)
        return { 768, 576 };
    if (formatTag == 3)
        return { 640, 480 };
    // An unset size is -1 by -1 and would come out as 32 by 32 here, so the project's export size
    // must be filled in before this is asked.
    return QSize(QMExportDialogue::roundedCustomWidth(size.width()),
        std::clamp(size.height(), kMinimumSide, kMaximumSide));
}

// --- Dialogue ---

QMExportDialogue::QMExportDialogue(const QSizeF& movieExportSize, int textureSize, const Settings& defaults)
    : m_movieExportSize(movieExportSize)
    , m_textureSize(textureSize)
{
    // The order matters: format, quality and size are set one by one first, and a remembered
    // preset then replaces them together.
    m_formatTag = preselectedFormatTag(defaults);
    // The quality of the last export, when it was one of the three.
    if (const qint64 q = defaults.integerForKey(qualityDefaultsKey); q == qint64(QMExportQuality::Maximum)
        || q == qint64(QMExportQuality::High) || q == qint64(QMExportQuality::Normal))
        m_quality = QMExportQuality(q);
    m_resolutionTag = resolutionTagForSize(movieExportSize);
    m_customWidth = int(movieExportSize.width());
    m_customHeight = int(movieExportSize.height());
    // The lookup returns a pointer into the preset vector, so subtracting the start of its data
    // gives the index that choosePreset wants.
    if (const QMExportPreset* last = qmExportPresetNamed(defaults.stringForKey(presetDefaultsKey)))
        choosePreset(int(last - qmExportPresets().data()));
}

const QString QMExportDialogue::presetDefaultsKey = QStringLiteral("ExportPreset");
const QString QMExportDialogue::qualityDefaultsKey = QStringLiteral("ExportQuality");
const QString QMExportDialogue::widthDefaultsKey = QStringLiteral("ExportWidth");
const QString QMExportDialogue::heightDefaultsKey = QStringLiteral("ExportHeight");

// Stores what the next dialogue reads back for format and quality. An unset quality removes its
// key, or an older choice would come back.
void QMExportDialogue::rememberSettings(const QMExportSettings& settings, Settings& defaults)
{
    defaults.setInteger(settings.formatTag, QStringLiteral("ExportFormatType"));
    if (settings.quality)
        defaults.setInteger(qint64(*settings.quality), qualityDefaultsKey);
    else
        defaults.removeObjectForKey(qualityDefaultsKey);
    defaults.setInteger(settings.size.width(), widthDefaultsKey);
    defaults.setInteger(settings.size.height(), heightDefaultsKey);
}

// Frame 4 of 10 after 1500 ms gives 1500 * 6 / 4 = 2250 ms, rounded up to 3 seconds and shown as
// 0:03.
QString qmExportProgressText(int frame, int count, qint64 elapsedMilliseconds)
{
    QString text = QStringLiteral("Frame %1 of %2").arg(frame).arg(count);
    // The time left at the pace so far, once a few frames have shown it.
    if (frame >= 3 && elapsedMilliseconds > 0 && count >= frame) {
        // Adding 999 before the division rounds up, so less than a second still shows as one. The
        // 64-bit elapsed time keeps the product from overflowing int in a long export.
        const qint64 left = (elapsedMilliseconds * (count - frame) / frame + 999) / 1000;
        // Minutes are not turned into hours: 3700 seconds read 61:40.
        text += QStringLiteral(" — %1:%2 left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

void QMExportDialogue::choosePreset(int index)
{
    // An index outside the table leaves the present choices as they are.
    if (index < 0 || index >= int(qmExportPresets().size()))
        return;
    const QMExportPreset& preset = qmExportPresets()[std::size_t(index)];
    m_formatTag = preset.formatTag;
    m_quality = preset.quality;
    const int tag = resolutionTagForSize(QSizeF(preset.size));
    // This call must come before the custom sides are set. For a listed size it fills both sides
    // itself; for a custom one it keeps the old sides, which are then replaced below.
    resolutionMenuDidChange(tag);
    if (tag == QMCustomResolutionTag) {
        m_customWidth = preset.size.width();
        m_customHeight = preset.size.height();
        // The menu call has just set this flag for the custom entry; a preset takes it back.
        m_customWidthSelected = false;
    }
}

// Finds the preset that equals the present choices, or -1. It builds its own settings because
// exportSettings would also change m_movieExportSize.
int QMExportDialogue::matchingPreset() const
{
    QMExportSettings settings;
    // Sizes from tag 1 on come from the table; tag 0 and the custom tag use the two custom sides,
    // the same rule as in exportSettings.
    settings.size = m_resolutionTag >= 1 && m_resolutionTag != QMCustomResolutionTag
        ? QSize(QMResolutions[size_t(m_resolutionTag)][0], QMResolutions[size_t(m_resolutionTag)][1])
        : QSize(m_customWidth, m_customHeight);
    settings.formatTag = m_formatTag;
    settings.quality = m_quality;
    for (std::size_t i = 0; i < qmExportPresets().size(); ++i)
        if (qmExportPresets()[i].matches(settings))
            return int(i);
    return -1;
}

// When the choices no longer fit a preset its key is removed, since the constructor would
// otherwise put the old preset over the separately stored format and quality.
void QMExportDialogue::rememberChoices(Settings& defaults) const
{
    const int preset = matchingPreset();
    if (preset >= 0)
        defaults.setString(qmExportPresets()[std::size_t(preset)].identifier, presetDefaultsKey);
    else
        defaults.removeObjectForKey(presetDefaultsKey);
}

bool QMExportDialogue::isValidFilename(const QString& path, AlertPresenter* alerts)
{
    // Just the last part of the path is measured, ending included; the folders do not count.
    // Without an alert presenter a name that is too long is refused silently.
    if (QFileInfo(path).fileName().size() <= kMaximumFilenameLength)
        return true;
    if (alerts)
        alerts->showAlert(QStringLiteral("Export to QuickTime Error"),
            QStringLiteral("The filename must not exceed 31 characters, including extension. Sorry."),
            { QStringLiteral("Cancel") });
    return false;
}

// Width and height must match a table row exactly, so a fractional size such as 720.5 ends as
// custom. The custom row itself is skipped because it is the answer when nothing fits.
int QMExportDialogue::resolutionTagForSize(const QSizeF& size)
{
    for (int tag = 0; tag <= QMLastResolutionTag; ++tag) {
        if (tag != QMCustomResolutionTag && QMResolutions[size_t(tag)][0] == size.width()
            && QMResolutions[size_t(tag)][1] == size.height())
            return tag;
    }
    return QMCustomResolutionTag;
}

// Whole-number division drops the remainder: 1285 becomes 160 * 8 = 1280, 20 becomes 16 and is
// raised to 32. Both limits are multiples of 8, so clamping keeps the width one.
int QMExportDialogue::roundedCustomWidth(int width)
{
    return std::clamp(width / 8 * 8, kMinimumSide, kMaximumSide);
}

int QMExportDialogue::preselectedFormatTag(const Settings& defaults)
{
    // A tag the menu does not have leaves its first entry selected.
    const qint64 tag = defaults.integerForKey(QStringLiteral("ExportFormatType"));
    // The range is tested on the 64-bit value before it is narrowed, so a huge stored number
    // cannot wrap round into a valid tag.
    return tag >= 0 && tag < qint64(QMQTFormats.size()) ? int(tag) : 0;
}

// A tag outside the menu is moved to the nearest end, which keeps the table lookups in bounds.
void QMExportDialogue::resolutionMenuDidChange(int tag)
{
    m_resolutionTag = std::clamp(tag, 0, QMLastResolutionTag);
    // A listed size is copied to the custom sides. Choosing custom afterwards therefore starts
    // from the size that was chosen last.
    if (m_resolutionTag != QMCustomResolutionTag) {
        m_customWidth = QMResolutions[size_t(m_resolutionTag)][0];
        m_customHeight = QMResolutions[size_t(m_resolutionTag)][1];
    }
    m_customWidthSelected = m_resolutionTag == QMCustomResolutionTag;
}

void QMExportDialogue::customWidthDidChange(int width)
{
    // The width is stored already rounded, so what the dialogue holds is a width renderedSize
    // leaves alone.
    m_customWidth = roundedCustomWidth(width);
}

// Takes over the custom sides and returns width divided by height, about 1.78 for 1920 by 1080. A
// height of 0 gives 0 instead of a division by zero.
float QMExportDialogue::applyCustomSize()
{
    m_movieExportSize = QSizeF(m_customWidth, m_customHeight);
    return m_customHeight != 0 ? float(m_customWidth) / float(m_customHeight) : 0.0f;
}

QString QMExportDialogue::photoSizeInfo() const
{
    return QStringLiteral("Photos will be rendered at their current texture size of %1 pixels.")
        .arg(m_textureSize);
}

// Collects the choices and also stores the resulting size in m_movieExportSize, which is why it is
// not const. The frame range is left unset for the caller.
QMExportSettings QMExportDialogue::exportSettings()
{
    if (m_resolutionTag >= 1 && m_resolutionTag != QMCustomResolutionTag)
        m_movieExportSize
            = QSizeF(QMResolutions[size_t(m_resolutionTag)][0], QMResolutions[size_t(m_resolutionTag)][1]);
    else
        m_movieExportSize = QSizeF(m_customWidth, m_customHeight);
    QMExportSettings settings;
    settings.size = m_movieExportSize.toSize();
    settings.formatTag = m_formatTag;
    settings.camera = m_camera;
    settings.quality = m_quality;
    return settings;
}

// --- Presets ---

void QMExportPreset::applyTo(QMExportSettings& settings) const
{
    // Replaces size, format and quality together; camera and frame range keep their values.
    settings.size = size;
    settings.formatTag = formatTag;
    settings.quality = quality;
}

bool QMExportPreset::matches(const QMExportSettings& settings) const
{
    // The effective quality is compared, not the optional field, so settings without a chosen
    // quality can still match a preset.
    return settings.size == size && settings.formatTag == formatTag && settings.effectiveQuality() == quality;
}

// The vector is built once and lives until the program ends, so pointers and indexes into it stay
// valid. Identifiers are written to the settings by rememberChoices, and changing one would make
// the remembered choice unknown.
const std::vector<QMExportPreset>& qmExportPresets()
{
    static const std::vector<QMExportPreset> presets = {
        { QStringLiteral("web-1080p"), QStringLiteral("Web 1080p"),
            QStringLiteral("1920 × 1080, MPEG-4 for the web (H.264 in .mp4), high quality"), { 1920, 1080 },
            QMWebFormatTag, QMExportQuality::High },
        { QStringLiteral("web-4k"), QStringLiteral("Web 4K"),
            QStringLiteral("3840 × 2160, MPEG-4 for the web (H.264 in .mp4), high quality"), { 3840, 2160 },
            QMWebFormatTag, QMExportQuality::High },
        { QStringLiteral("phone"), QStringLiteral("Phone (vertical)"),
            QStringLiteral("1080 × 1920 upright, MPEG-4 for the web (H.264 in .mp4), high quality"),
            { 1080, 1920 }, QMWebFormatTag, QMExportQuality::High },
        { QStringLiteral("square"), QStringLiteral("Square"),
            QStringLiteral("1080 × 1080, MPEG-4 for the web (H.264 in .mp4), high quality"), { 1080, 1080 },
            QMWebFormatTag, QMExportQuality::High },
        { QStringLiteral("archive"), QStringLiteral("Archive"),
            QStringLiteral("1920 × 1080, H.264 QuickTime movie at maximum quality"), { 1920, 1080 }, 1,
            QMExportQuality::Maximum },
    };
    return presets;
}

// Either the identifier or the shown name will do, in upper or lower case: web-4k and "Web 4K"
// find the same entry. The pointer belongs to the table, and null means no match.
const QMExportPreset* qmExportPresetNamed(const QString& name)
{
    for (const QMExportPreset& preset : qmExportPresets())
        if (preset.identifier.compare(name, Qt::CaseInsensitive) == 0
            || preset.name.compare(name, Qt::CaseInsensitive) == 0)
            return &preset;
    return nullptr;
}

// --- Command line ---

QString qmRenderUsage()
{
    // The text is fixed, so the formats, limits and preset names in it must be changed by hand
    // along with the tables and constants they describe.
    return QStringLiteral(
        "usage: quillmere-cli render PROJECT -o OUT.mov [--preset NAME] [--size WxH|720p|1080p|1440p|2160p]\n"
        "                            [--format 0-5] [--quality maximum|high|normal] [--from F] [--to L]\n"
        "                            [--camera default|main] [--chunk K/N] [--audio FILE]\n"
        "Renders frames F to L (both included; by default mark in to mark out - 1, or to the last\n"
        "animated frame) off screen into a QuickTime movie. Formats: 0 mp4v, 1 avc1, 2 dvcp (DV PAL),\n"
        "3 dvc (DV NTSC, 30 fps), 4 raw, 5 MPEG-4 for the web (.mp4, H.264); the default size is the\n"
        "project's export size. The width is rounded down to a multiple of 8; both sides lie within 32\n"
        "to 8000. Quality applies to formats 0, 1 and 5 (maximum by default, high for 5). The file\n"
        "ending follows the format. --chunk K/N renders the K-th of N equal pieces of the range, for\n"
        "joining with quillmere-cli join. The project's soundtrack is added (AAC at 192 kb/s; DV: PCM),\n"
        "cut to the frames and faded out; --audio FILE plays FILE instead.\n"
        "--preset chooses size, format and quality by purpose (--size, --format and --quality given\n"
        "as well win): web-1080p, web-4k, phone (1080 x 1920 upright), square (1080 x 1080), archive.\n"
        "Progress goes to standard error.\n");
}

// The long names here are the keys by which qmRenderArgumentsFrom asks for values, so both places
// must change together.
QList<QCommandLineOption> qmRenderOptions()
{
    return {
        QCommandLineOption({ QStringLiteral("o"), QStringLiteral("output") },
            QStringLiteral("the movie file"), QStringLiteral("OUT.mov")),
        QCommandLineOption(QStringLiteral("preset"), QStringLiteral("size, format and quality by purpose"),
            QStringLiteral("NAME")),
        QCommandLineOption(QStringLiteral("size"), QStringLiteral("the movie size"), QStringLiteral("WxH")),
        QCommandLineOption(
            QStringLiteral("format"), QStringLiteral("the movie format"), QStringLiteral("0-5")),
        QCommandLineOption(QStringLiteral("quality"), QStringLiteral("the compression quality"),
            QStringLiteral("maximum|high|normal")),
        QCommandLineOption(
            QStringLiteral("chunk"), QStringLiteral("the piece of the range"), QStringLiteral("K/N")),
        QCommandLineOption(QStringLiteral("audio"), QStringLiteral("the soundtrack"), QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("from"), QStringLiteral("the first frame"), QStringLiteral("F")),
        QCommandLineOption(QStringLiteral("to"), QStringLiteral("the last frame"), QStringLiteral("L")),
        QCommandLineOption(
            QStringLiteral("camera"), QStringLiteral("the starting camera"), QStringLiteral("default|main")),
    };
}

// Fills parsed step by step and stops at the first fault with a message in error. On false, parsed
// may be partly filled and should not be used. Options not given leave most fields as the caller
// set them.
bool qmRenderArgumentsFrom(const QCommandLineParser& parser, const QStringList& positional,
    QMRenderArguments& parsed, QString& error)
{
    if (positional.size() > 1) {
        error = QStringLiteral("unexpected argument '%1'").arg(positional[1]);
        return false;
    }
    // Without a positional argument a project already set by the caller stays in place.
    if (!positional.isEmpty())
        parsed.project = positional.front();
    parsed.output = parser.value(QStringLiteral("output"));
    int number = 0;
    const QMExportPreset* preset = nullptr;
    // The preset comes first, so that size, format and quality given as well are written over it,
    // in whatever order they were typed.
    if (parser.isSet(QStringLiteral("preset"))) {
        preset = qmExportPresetNamed(parser.value(QStringLiteral("preset")));
        if (!preset) {
            QStringList names;
            for (const QMExportPreset& known : qmExportPresets())
                names << known.identifier;
            error = QStringLiteral("--preset wants one of %1").arg(names.join(QStringLiteral(", ")));
            return false;
        }
        preset->applyTo(parsed.settings);
    }
    if (parser.isSet(QStringLiteral("size"))) {
        const QString text = parser.value(QStringLiteral("size"));
        // The split is at a small x, so 720x576 gives two sides and 720X576 is refused.
        const QStringList sides = text.split(QLatin1Char('x'));
        int width = 0;
        int height = 0;
        // Names are tried before the two sides, since 1080p has no x and would fail the second
        // test.
        if (const QSize named = qmNamedVideoSize(text); named.isValid()) {
            parsed.settings.size = named;
        } else if (sides.size() != 2 || !parseInteger(sides[0], width) || !parseInteger(sides[1], height)
            || width <= 0 || height <= 0) {
            error = QStringLiteral("--size wants WIDTHxHEIGHT, as in 720x576, or 720p, 1080p, 1440p, 2160p");
            return false;
        } else {
            parsed.settings.size = QSize(width, height);
        }
    } else if (!preset) {
        // The invalid size stands for the project's own. It is set only without a preset, whose
        // size would be lost otherwise.
        parsed.settings.size = QSize(); // the project's export size
    }
    if (parser.isSet(QStringLiteral("format"))) {
        // The number is parsed first, so the range tests see a value from this option and not one
        // left in the shared variable.
        if (!parseInteger(parser.value(QStringLiteral("format")), number) || number < 0
            || number >= int(QMQTFormats.size())) {
            error = QStringLiteral("--format wants 0 to %1").arg(QMQTFormats.size() - 1);
            return false;
        }
        parsed.settings.formatTag = number;
    }
    if (parser.isSet(QStringLiteral("quality"))) {
        const QString quality = parser.value(QStringLiteral("quality")).toLower();
        if (quality == QLatin1String("maximum"))
            parsed.settings.quality = QMExportQuality::Maximum;
        else if (quality == QLatin1String("high"))
            parsed.settings.quality = QMExportQuality::High;
        else if (quality == QLatin1String("normal"))
            parsed.settings.quality = QMExportQuality::Normal;
        else {
            error = QStringLiteral("--quality wants maximum, high or normal");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("chunk"))) {
        const QStringList parts = parser.value(QStringLiteral("chunk")).split(QLatin1Char('/'));
        // Keeps 1 <= K <= N, as qmChunkOfRange needs: 1/1 and 4/4 pass, 0/4 and 5/4 do not. The
        // count of parts is tested first because the rest reads both.
        if (parts.size() != 2 || !parseInteger(parts[0], parsed.chunk)
            || !parseInteger(parts[1], parsed.chunks) || parsed.chunks < 1 || parsed.chunk < 1
            || parsed.chunk > parsed.chunks) {
            error = QStringLiteral("--chunk wants K/N with 1 <= K <= N, as in 2/4");
            return false;
        }
    }

    // One loop serves both limits and picks the field by name at its end. An option not given
    // leaves its field unset, so the default range can still be told from a chosen frame 0.
    for (const QString& name : { QStringLiteral("from"), QStringLiteral("to") }) {
        if (!parser.isSet(name))
            continue;
        if (!parseInteger(parser.value(name), number) || number < 0) {
            error = QStringLiteral("--%1 wants a frame number of 0 or more").arg(name);
            return false;
        }
        (name == QLatin1String("from") ? parsed.settings.firstFrame : parsed.settings.lastFrame) = number;
    }
    if (parser.isSet(QStringLiteral("camera"))) {
        const QString camera = parser.value(QStringLiteral("camera"));
        // Case counts here, unlike for quality: Main is refused.
        if (camera != QLatin1String("default") && camera != QLatin1String("main")) {
            error = QStringLiteral("--camera wants default or main");
            return false;
        }
        parsed.settings.camera = camera == QLatin1String("main") ? QMExportSettings::Camera::Main
                                                                 : QMExportSettings::Camera::Default;
    }
    if (parser.isSet(QStringLiteral("audio"))) {
        parsed.audio = parser.value(QStringLiteral("audio"));
        // Catches an option given with an empty value, which isSet reports as present.
        if (parsed.audio.isEmpty()) {
            error = QStringLiteral("--audio wants a sound file");
            return false;
        }
    }
    // Tested after the options, so a faulty option is reported before a missing project or output.
    if (parsed.project.isEmpty() || parsed.output.isEmpty()) {
        error = QStringLiteral("a project and -o OUT.mov are needed");
        return false;
    }
    // The order can be judged here just when both ends are given. Equal frames pass and make a
    // movie of one frame.
    if (parsed.settings.firstFrame && parsed.settings.lastFrame
        && *parsed.settings.lastFrame < *parsed.settings.firstFrame) {
        error = QStringLiteral("--to must not lie before --from");
        return false;
    }
    return true;
}

// Parses the arguments that follow the render command. Help returns true with parsed.help set, so
// the caller must look at that before it uses the other fields.
bool qmParseRenderArguments(const QStringList& arguments, QMRenderArguments& parsed, QString& error)
{
    QCommandLineParser parser;
    // Lets -size mean --size; by default Qt would read it as a run of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(qmRenderOptions());
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("this text"));
    parser.addOption(help);
    // Qt takes the first entry for the program name and skips it. Without the added word the first
    // real argument would be lost.
    if (!parser.parse(QStringList { QStringLiteral("render") } + arguments)) {
        error = parser.errorText();
        return false;
    }
    // Help is answered before the checks, since it needs neither a project nor an output file.
    if (parser.isSet(help)) {
        parsed.help = true;
        return true;
    }
    return qmRenderArgumentsFrom(parser, parser.positionalArguments(), parsed, error);
}
