/*
 * Translates between stored settings and the state a preferences window shows. showPreferences
 * loads every control's value into members; the setters change only those members, and
 * preferencesChanged then writes the one setting its tag names, posting a notification when the
 * colour, aspect ratio switch or frame rate really changed. The order therefore matters: load
 * first, then set, then report the change, or member defaults would overwrite stored values. Each
 * switch is the negation of its key, so a switch that is on is stored as false.
 */
#include "ui/preferences/QMPreferences.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLFeatures.h"

#include <algorithm>

namespace {
const QString kClearRed = QStringLiteral("ClearColorRed");
const QString kClearGreen = QStringLiteral("ClearColorGreen");
const QString kClearBlue = QStringLiteral("ClearColorBlue");
const QString kDontDisplayAspectRatio = QStringLiteral("DontDisplayAspectRatio");
const QString kFramesPerSecond = QStringLiteral("FramesPerSecond");
const QString kWarningTextureSize = QStringLiteral("WarningTextureSize");
const QString kNoCoreVideo = QStringLiteral("NoCoreVideo");
} // namespace

QMPreferences::Card QMPreferences::Card::fromCapabilities(const QMOpenGLExtensions& extensions)
{
    return { extensions.maxTextureSize, extensions.textureMemory };
}

QMPreferences::QMPreferences(
    Settings& settings, NotificationCenter& center, Card card, bool quickTimeSevenInstalled)
    : m_settings(settings)
    , m_center(center)
    , m_card(card)
    , m_quickTimeSeven(quickTimeSevenInstalled)
{
}

const std::array<QMPreferences::Tag, 6>& QMPreferences::switchTags()
{
    static const std::array<Tag, 6> tags { UpdateAlbumsTag, LoadPluginsTag, AspectRatioTag,
        AutoUpgradeCheckTag, CoreVideoTag, SystemLimitationsTag };
    return tags;
}

// An empty result marks a tag that is not a switch; isSwitch relies on this, so a new switch needs
// a key here as well as a place in switchTags.
QString QMPreferences::switchKey(Tag tag)
{
    switch (tag) {
    case UpdateAlbumsTag:
        return QStringLiteral("NoAutomaticiPhotoAlbumUpdate");
    case LoadPluginsTag:
        return QStringLiteral("DontLoadPluginsAtStartup");
    case AspectRatioTag:
        return kDontDisplayAspectRatio;
    case AutoUpgradeCheckTag:
        return QStringLiteral("NoAutoUpgradeCheck");
    case CoreVideoTag:
        return kNoCoreVideo;
    case SystemLimitationsTag:
        return QStringLiteral("DontDisplaySystemLimitations");
    default:
        return {};
    }
}

bool QMPreferences::isSwitch(int tag) const
{
    // The range test comes first because the tag also indexes m_switches. The slots of the colour,
    // frame rate and photo size tags exist but stay unused.
    return tag >= 0 && tag < kSwitchCount && !switchKey(Tag(tag)).isEmpty();
}

int QMPreferences::sanitisedFramesPerSecond() const
{
    // Any stored value other than 30 counts as 25, so a stored 24 reads as 25.
    return m_settings.integerForKey(kFramesPerSecond) == 30 ? 30 : 25;
}

void QMPreferences::showPreferences()
{
    for (Tag tag : switchTags())
        m_switches[tag] = !m_settings.boolForKey(switchKey(tag));
    m_clearColor = { m_settings.floatForKey(kClearRed), m_settings.floatForKey(kClearGreen),
        m_settings.floatForKey(kClearBlue) };
    m_fpsIndex = m_settings.integerForKey(kFramesPerSecond) == 30 ? 1 : 0;

    // Sizes the card cannot hold leave the menu, from the last entry to the first.
    while (!m_photoSizeTags.empty() && m_photoSizeTags.back() > m_card.maxTextureSize)
        m_photoSizeTags.pop_back();
    // Looked up only after the trim: with a 2048 limit the 4096 entry is gone, so a stored 4096 is
    // not found and falls back to 512.
    const qint64 warning = m_settings.integerForKey(kWarningTextureSize);
    const auto found = std::find(m_photoSizeTags.begin(), m_photoSizeTags.end(), warning);
    if (found != m_photoSizeTags.end()) {
        m_photoSizeIndex = int(found - m_photoSizeTags.begin());
    } else {
        // Merely showing the window replaces a value the menu does not offer. If the card leaves
        // no entries at all, the index below becomes -1, which later code treats as no size.
        m_settings.setInteger(512, kWarningTextureSize);
        // A card below 512 pixels has no fourth entry; its largest one stands in.
        m_photoSizeIndex = std::min(3, int(m_photoSizeTags.size()) - 1);
    }
    updateVideoCardInfo();

    // Shows the switch as off without touching its key. switchEnabled then blocks both setSwitchOn
    // and the store in preferencesChanged, so the user's earlier choice survives.
    if (!m_quickTimeSeven)
        m_switches[CoreVideoTag] = false;
}

bool QMPreferences::switchOn(Tag tag) const
{
    return isSwitch(tag) && m_switches[tag];
}

bool QMPreferences::switchEnabled(Tag tag) const
{
    return isSwitch(tag) && (tag != CoreVideoTag || m_quickTimeSeven);
}

void QMPreferences::setSwitchOn(Tag tag, bool on)
{
    if (switchEnabled(tag))
        m_switches[tag] = on;
}

void QMPreferences::setClearColor(Color color)
{
    const auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    m_clearColor = { clamp(color.red), clamp(color.green), clamp(color.blue) };
}

void QMPreferences::selectFramesPerSecondIndex(int index)
{
    // Every index but 1 means 25, including the -1 a combo box reports when nothing is selected.
    m_fpsIndex = index == 1 ? 1 : 0;
}

void QMPreferences::selectPhotoSizeIndex(int index)
{
    if (index >= 0 && index < int(m_photoSizeTags.size()))
        m_photoSizeIndex = index;
}

void QMPreferences::preferencesChanged(int tag)
{
    switch (tag) {
    case ClearColorTag: {
        // Read before the writes below, since afterwards the old colour could no longer be
        // compared.
        const Color stored { m_settings.floatForKey(kClearRed), m_settings.floatForKey(kClearGreen),
            m_settings.floatForKey(kClearBlue) };
        m_settings.setFloat(m_clearColor.red, kClearRed);
        m_settings.setFloat(m_clearColor.green, kClearGreen);
        m_settings.setFloat(m_clearColor.blue, kClearBlue);
        // A colour well reports every step of a drag; the views redraw only for a new colour.
        if (!(stored == m_clearColor))
            m_center.post(QStringLiteral("QMClearColorPreferencesDidChange"), this);
        return;
    }
    case AspectRatioTag: {
        const bool hidden = !m_switches[AspectRatioTag];
        // Compared before the write, so that storing the same state again posts nothing.
        const bool changed = m_settings.boolForKey(kDontDisplayAspectRatio) != hidden;
        m_settings.setBool(hidden, kDontDisplayAspectRatio);
        if (changed)
            m_center.post(QStringLiteral("QMAspectRatioPreferencesDidChange"), this);
        return;
    }
    case FramesPerSecondTag: {
        const int rate = framesPerSecondEntryTag(m_fpsIndex) == 1 ? 30 : 25;
        // Compares with the sanitised rate: when 24 is stored and 25 is selected, nothing is
        // written or posted.
        if (rate != sanitisedFramesPerSecond()) {
            m_settings.setInteger(rate, kFramesPerSecond);
            m_center.post(QStringLiteral("QMFramesPerSecondPreferencesDidChange"), this);
        }
        return;
    }
    case PhotoSizeTag:
        if (m_photoSizeIndex >= 0 && m_photoSizeIndex < int(m_photoSizeTags.size()))
            m_settings.setInteger(m_photoSizeTags[m_photoSizeIndex], kWarningTextureSize);
        updateVideoCardInfo();
        return;
    default:
        // isSwitch must come first, as it makes the cast and the array index valid for an
        // arbitrary tag.
        if (isSwitch(tag) && switchEnabled(Tag(tag)))
            m_settings.setBool(!m_switches[tag], switchKey(Tag(tag)));
        return;
    }
}

void QMPreferences::updateVideoCardInfo()
{
    const int size = m_photoSizeIndex >= 0 && m_photoSizeIndex < int(m_photoSizeTags.size())
        ? m_photoSizeTags[m_photoSizeIndex]
        : 0;
    m_vramInfo = videoCardInfoText(size, m_card.textureMemory);
}

QString QMPreferences::videoCardInfoText(int photoSize, int textureMemory)
{
    // The product is taken in 64 bits, as large sizes would overflow 32. For 512 it is 786432
    // bytes, or 768 KB; mb is then 0 and the text says 768KB, while 1024 gives 3072 KB and is
    // shown as 3MB. With 64 MB of texture memory, 85 photos of 512 fit.
    const qint32 kb = qint32(qint64(photoSize) * photoSize * 3 / 1024);
    const qint32 mb = kb / 1024;
    // No photo size (a card that holds none of the entries) must not divide by zero.
    const qint32 count = kb > 0 ? textureMemory / (kb * 1024) : 0;
    const qint32 freeMB = textureMemory / 1048576;
    return QStringLiteral("A photo of this size requires %1%2 of memory. Your video card can store up to %3 "
                          "photos of this size at the same time (%4MB free texture memory).")
        .arg(mb != 0 ? mb : kb)
        .arg(mb != 0 ? QStringLiteral("MB") : QStringLiteral("KB"))
        .arg(count)
        .arg(freeMB);
}
