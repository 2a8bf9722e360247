#pragma once
// The preferences window's logic: which key each control edits, what the controls show, and the
// notifications other parts react to. The widget (QMPreferencesWindow) only mirrors this state
// and forwards the user's edits, so everything here is testable without a display.
#include <QString>
#include <array>
#include <vector>

class NotificationCenter;
class Settings;
struct QMOpenGLExtensions;

class QMPreferences {
public:
    // The control tags; each says which setting its control edits.
    enum Tag {
        UpdateAlbumsTag = 0,
        LoadPluginsTag = 1,
        ClearColorTag = 2,
        AspectRatioTag = 3,
        FramesPerSecondTag = 4,
        PhotoSizeTag = 5,
        AutoUpgradeCheckTag = 6,
        CoreVideoTag = 7,
        SystemLimitationsTag = 8,
    };

    struct Color {
        float red = 0, green = 0, blue = 0;
        bool operator==(const Color&) const = default;
    };

    // What the window needs of the graphics card (the capability record) and of the system.
    struct Card {
        int maxTextureSize = 0;
        int textureMemory = 0; // bytes
        static Card fromCapabilities(const QMOpenGLExtensions& extensions);
    };

    QMPreferences(Settings& settings, NotificationCenter& center, Card card, bool quickTimeSevenInstalled);

    // Fills the controls from the keys (trimming the photo-size menu to the card on the way).
    void showPreferences();

    // The user's edits: the control's new state, then preferencesChanged(tag) as the control sends it.
    void setSwitchOn(Tag tag, bool on);
    void setClearColor(Color color);
    void selectFramesPerSecondIndex(int index);
    void selectPhotoSizeIndex(int index);
    // Stores the one setting the tagged control edits; unknown tags do nothing.
    void preferencesChanged(int tag);

    // Refreshes the memory line from the selected photo size and the card's texture memory.
    void updateVideoCardInfo();

    // What the controls show.
    bool switchOn(Tag tag) const;
    bool switchEnabled(Tag tag) const;
    Color clearColor() const { return m_clearColor; }
    int framesPerSecondIndex() const { return m_fpsIndex; }
    static int framesPerSecondEntryTag(int index) { return index == 1 ? 1 : 0; }
    const std::vector<int>& photoSizeTags() const { return m_photoSizeTags; }
    int photoSizeIndex() const { return m_photoSizeIndex; }
    const QString& videoCardInfo() const { return m_vramInfo; }

    // The switch tags in the order the window lists them.
    static const std::array<Tag, 6>& switchTags();
    // The key a switch negates.
    static QString switchKey(Tag tag);

    // The memory line for a photo size and an amount of texture memory.
    static QString videoCardInfoText(int photoSize, int textureMemory);

private:
    static constexpr int kSwitchCount = 9;
    bool isSwitch(int tag) const;
    int sanitisedFramesPerSecond() const;

    Settings& m_settings;
    NotificationCenter& m_center;
    Card m_card;
    bool m_quickTimeSeven;

    std::array<bool, kSwitchCount> m_switches {};
    Color m_clearColor;
    int m_fpsIndex = 0;
    std::vector<int> m_photoSizeTags { 64, 128, 256, 512, 1024, 2048, 4096 };
    int m_photoSizeIndex = 3;
    QString m_vramInfo;
};
