/*
 * Keeps what the inspector shows for the timeline's selection, and turns changes of its controls
 * into edits of the selected item. update() rebuilds the whole state from the selection, and the
 * panels then read it through the getters. Control changes run the other way: the handlers check
 * them and pass a small change function through editBehavior() and edit() to the timeline's
 * options editing, with a flag that says whether the edit is complete. Behaviours that change
 * their own options are heard through two notifications, which can close the current edit too.
 * update() has to run after each change of selection, because the handlers work on the item and
 * option list it stored.
 */
#include "document/QMInspectorController.h"

#include "animation/QMBehavior.h"
#include "foundation/NotificationCenter.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "timeline/QMTimeLineController.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr double panelInset = 4;

// Both the type and the behaviour itself must agree. readBehavior() tests the same two type
// numbers before it fills the timing values, so the two places must change together.
bool hasTimingPanel(const QMBehavior& behavior)
{
    const int type = behavior.behaviorType();
    return (type == 201 || type == 8) && behavior.supportsTimingOptions();
}

} // namespace

const QList<QMBehaviorMenuItem>& QMInspectorController::smoothMenuItems()
{
    static const QList<QMBehaviorMenuItem> items { { QStringLiteral("Linear"), 0 },
        { QStringLiteral("Ease In"), 1 }, { QStringLiteral("Ease Out"), 2 },
        { QStringLiteral("Ease In and Out"), 3 } };
    return items;
}

QString QMInspectorController::faceMenuFirstTitle()
{
    return QStringLiteral("Unchanged");
}

QString QMInspectorController::noBorderTitle()
{
    return QStringLiteral("None");
}

QMInspectorController::QMInspectorController(
    QMTimeLineController& timeline, NotificationCenter& center, QStringList borderFolders)
    : m_timeline(timeline)
    , m_center(center)
    , m_borderFolders(std::move(borderFolders))
{
    // The null object means that changes from every sender arrive, so the handlers compare the
    // sender with the selected behaviour themselves. The callbacks capture this, which is why the
    // destructor has to remove the observer.
    m_center.addObserver(this, QString::fromLatin1(optionsDidChangeNotification), nullptr,
        [this](const Notification& n) { inspectorOptionsDidChange(n); });
    m_center.addObserver(this, QString::fromLatin1(optionsDidFinalChangeNotification), nullptr,
        [this](const Notification& n) { inspectorOptionsDidFinalChange(n); });
}

QMInspectorController::~QMInspectorController()
{
    m_center.removeObserver(this);
}

// Null without a selection and for a media item, so the handlers below also use it as their test
// for whether a behaviour can be edited.
QMBehavior* QMInspectorController::behavior() const
{
    return m_selectedItem && !m_selectedItem->isMediaItem() ? m_selectedItem->behavior() : nullptr;
}

QString QMInspectorController::firstPictureOfSelectedTrack() const
{
    if (!m_selectedItem)
        return {};
    // Only layer 0 counts, and the first item in the timeline's order that has files wins. A track
    // without such an item gives a null string.
    for (const auto& item : m_timeline.items())
        if (item->track() == m_selectedItem->track() && item->layer() == 0
            && !item->mediaFilenames().isEmpty())
            return item->mediaFilenames().front();
    return {};
}

void QMInspectorController::update()
{
    // While this is set the option handlers return early, so a control that reports back during
    // the rebuild does not become an edit.
    m_isUpdating = true;
    m_selectedItem = m_timeline.selectedItem();
    // Everything from the previous selection is cleared first, because each branch below fills
    // only the parts its own panel needs.
    m_options.clear();
    m_showsTiming = false;
    m_showsFace = false;
    m_timing = {};
    m_face = {};
    m_trackInfo.clear();
    if (!m_selectedItem) {
        const int track = m_timeline.selectedTrack();
        if (track < 0) {
            m_panel = QMInspectorPanel::Empty;
            m_title.clear();
        } else {
            m_panel = QMInspectorPanel::Track;
            m_title = QStringLiteral("Track & Layer");
            const QMLeftTimeLineView* tracks = m_timeline.leftTimeLineView();
            const int layer = m_timeline.selectedLayer();
            const QString trackTitle = tracks ? tracks->titleForTrack(track, 0) : QString();
            const QString layerTitle = tracks ? tracks->titleForTrack(track, layer) : QString();
            // Indices count from 0 inside and from 1 on the panel: track 2, layer 0 reads "Index
            // 3" and "Index 1". The track's title is that of its layer 0, so both titles are the
            // same when that layer is selected.
            m_trackInfo = QStringLiteral("Track '%1' at Index %2\nLayer '%3' at Index %4")
                              .arg(trackTitle)
                              .arg(track + 1)
                              .arg(layerTitle)
                              .arg(layer + 1);
        }
    } else if (m_selectedItem->isMediaItem()) {
        m_panel = QMInspectorPanel::Media;
        m_title = QStringLiteral("Media");
        // The folders are read when a media item is first selected, and the list is kept for later
        // updates.
        if (!m_borderTitles)
            m_borderTitles = scanBorderTitles(m_borderFolders);
        m_timeline.animationDidStartEditing(m_selectedItem);
        const QString border = m_selectedItem->borderTitle();
        // Menu index 0 means no border, so a title at position 2 of the list is selected as 3. A
        // border whose title is not in the list also shows as 0.
        const int at = border.isNull() ? -1 : static_cast<int>(m_borderTitles->indexOf(border));
        m_selectedBorderIndex = at < 0 ? 0 : at + 1;
    } else {
        m_timeline.animationDidStartEditing(m_selectedItem);
        QMBehavior* b = m_selectedItem->behavior();
        // An item that is neither media nor has a behaviour gets the panel None with an empty
        // title and no options.
        m_panel = b ? QMInspectorPanel::Behavior : QMInspectorPanel::None;
        m_title = b ? b->title() : QString();
        if (b) {
            b->showBehaviorOptions();
            // Preparing a panel may add options (a composition's current inputs); the undo step
            // of the first edit starts from the dictionary with them.
            m_timeline.animationDidStartEditing(m_selectedItem);
            m_options = b->optionDescriptions();
            m_showsTiming = hasTimingPanel(*b);
            m_showsFace = !b->faceTypeOptions().isEmpty();
            readBehavior();
        }
    }
    // The flag is cleared before the change handler runs, so the handler finds the state complete
    // and isUpdating no longer in force.
    m_isUpdating = false;
    if (m_changeHandler)
        m_changeHandler();
}

void QMInspectorController::readBehavior()
{
    const QMBehavior* b = behavior();
    if (!b)
        return;
    m_timing.fadein = b->fadein();
    m_timing.fadeout = b->fadeout();
    const int type = b->behaviorType();
    if (type == 201 || type == 8) {
        m_timing.smoothType = b->smoothType();
        const bool seize = b->supportsSeizePoints();
        m_timing.speedEnabled = seize;
        m_timing.equalSpeedEnabled = seize;
        // The behaviour keeps speed as a factor and the panel shows per cent: 0.5 becomes 50.
        // Without seize points the panel shows a fixed 100.
        m_timing.speed = seize ? static_cast<double>(b->shapeSpeed()) * 100 : 100;
        m_timing.equalSpeed = seize && b->individualDurations();
    }
    const QStringList faces = b->faceTypeOptions();
    if (!faces.isEmpty()) {
        m_face.menuTitles = QStringList { faceMenuFirstTitle() } + faces;
        // The menu has one entry more than the behaviour has faces, so the face count itself is a
        // valid index: with 4 faces the range is 0 to 4.
        m_face.selectedIndex = std::clamp(b->faceType(), 0, static_cast<int>(faces.size()));
        m_face.fadein = static_cast<double>(b->faceFadein()) * 100;
    }
}

QStringList QMInspectorController::borderMenuTitles() const
{
    // Before the folders have been scanned the menu holds only the "None" entry.
    return QStringList { noBorderTitle() } + m_borderTitles.value_or(QStringList());
}

// Every panel but a behaviour's is centred: 200 wide in a width of 300 puts it at x 50, and a
// panel wider than the inspector gets a negative x. Behaviour panels stack from y 0 at the fixed
// inset: heights of 100, 60 and 40 put timing at 100 and face at 160, for a total of 200. A hidden
// panel takes no room.
QMInspectorPlacement QMInspectorController::positionSubviewsAndResizeToFit(
    double width, const QSizeF& panelSize, const QSizeF& timingSize, const QSizeF& faceSize) const
{
    QMInspectorPlacement placement;
    switch (m_panel) {
    case QMInspectorPanel::None:
        return placement;
    case QMInspectorPanel::Empty:
    case QMInspectorPanel::Track:
    case QMInspectorPanel::Media:
        placement.panel = QRectF(QPointF(width / 2 - panelSize.width() / 2, 0), panelSize);
        placement.height = panelSize.height();
        return placement;
    case QMInspectorPanel::Behavior:
        break;
    }
    placement.panel = QRectF(QPointF(panelInset, 0), panelSize);
    double y = panelSize.height();
    if (m_showsTiming) {
        placement.timing = QRectF(QPointF(panelInset, y), timingSize);
        y += timingSize.height();
    }
    if (m_showsFace) {
        placement.face = QRectF(QPointF(panelInset, y), faceSize);
        y += faceSize.height();
    }
    placement.height = y;
    return placement;
}

bool QMInspectorController::edit(const std::function<bool(QMAnimationGroup&)>& change, bool final)
{
    // The shared pointer keeps the item alive for the whole change. If the timeline has none for
    // the selection, nothing is edited.
    const std::shared_ptr<QMAnimationGroup> item = m_timeline.sharedItem(m_selectedItem);
    if (!item)
        return false;
    // An edit that is not final completes only when the callback is set and says so; otherwise it
    // stays open for the next change to continue, as with the steps of a slider.
    const bool completes = final || (m_editCompletes && m_editCompletes());
    return m_timeline.optionsEditing().changeOptions(item, change, completes);
}

// The behaviour is checked before edit() is called, because the change function dereferences it.
bool QMInspectorController::editBehavior(const std::function<bool(QMBehavior&)>& change, bool final)
{
    return behavior() && edit([&](QMAnimationGroup& item) { return change(*item.behavior()); }, final);
}

// Reports a change without making one, so the item takes the same path as after a real edit.
bool QMInspectorController::recompute()
{
    return editBehavior([](QMBehavior&) { return true; });
}

void QMInspectorController::inspectorSeizeReleaseSmoothDidChange(bool didChange)
{
    if (!didChange)
        return;
    recompute();
}

void QMInspectorController::inspectorShapeOptionDidChange(int tag, double value, bool didChange)
{
    if (!didChange || m_isUpdating || !behavior())
        return;
    switch (tag) {
    case SmoothMenuTag:
        // A menu choice is a whole edit in itself, hence final. The smooth type is read back so
        // that the panel's state follows what the behaviour kept.
        editBehavior(
            [&](QMBehavior& b) {
                b.setSmoothType(static_cast<int>(value));
                m_timing.smoothType = b.smoothType();
                return true;
            },
            true);
        return;
    case SpeedSliderTag:
    case SpeedFieldTag:
        // Without seize points the speed stays as it is (its controls are disabled).
        if (!m_timing.speedEnabled)
            return;
        m_timing.speed = value;
        editBehavior([&](QMBehavior& b) {
            // Back from per cent to the behaviour's factor: 150 becomes 1.5.
            b.setShapeSpeed(static_cast<float>(value / 100));
            return true;
        });
        return;
    case EqualSpeedSwitchTag:
        if (!m_timing.equalSpeedEnabled)
            return;
        m_timing.equalSpeed = value != 0;
        editBehavior([&](QMBehavior& b) {
            b.setIndividualDurations(value != 0);
            return true;
        });
        return;
    default:
        recompute();
        return;
    }
}

void QMInspectorController::inspectorFaceOptionDidChange(int tag, double value, bool didChange)
{
    if (!didChange || m_isUpdating || !behavior())
        return;
    switch (tag) {
    case FaceMenuTag: {
        const int index = static_cast<int>(value);
        // The titles include the leading "Unchanged" entry. A behaviour without faces has an empty
        // list, so every index is refused.
        if (index < 0 || index >= m_face.menuTitles.size())
            return;
        m_face.selectedIndex = index;
        editBehavior(
            [&](QMBehavior& b) {
                b.setFaceType(index);
                return true;
            },
            true);
        return;
    }
    case FaceFadeinSliderTag:
    case FaceFadeinFieldTag:
        m_face.fadein = value;
        editBehavior([&](QMBehavior& b) {
            b.setFaceFadein(static_cast<float>(value / 100));
            return true;
        });
        return;
    default:
        recompute();
        return;
    }
}

void QMInspectorController::inspectorMediaOptionDidChange(int tag, int selectedIndex)
{
    if (m_isUpdating || !m_selectedItem || !m_selectedItem->isMediaItem())
        return;
    if (tag != BorderMenuTag) {
        recompute();
        return;
    }
    const QStringList titles = m_borderTitles.value_or(QStringList());
    // The size itself is allowed because of the "None" entry in front: with 3 titles the indices
    // run from 0 to 3, and 3 takes titles[2].
    if (selectedIndex < 0 || selectedIndex > titles.size())
        return;
    m_selectedBorderIndex = selectedIndex;
    const QString title = selectedIndex == 0 ? QString() : titles[selectedIndex - 1];
    edit(
        [&](QMAnimationGroup& item) {
            // Comparing the encoded item before and after means that choosing the border it
            // already has is reported as no change.
            const Dictionary before = item.encodedDictionary();
            item.setBorderTitle(title);
            return item.encodedDictionary() != before;
        },
        true);
}

// An index outside the options gives 0, which a caller cannot tell from an option whose value is
// 0.
double QMInspectorController::behaviorOptionValue(int index) const
{
    const QMBehavior* b = behavior();
    if (!b || index < 0 || index >= m_options.size())
        return 0;
    return QMBehaviorOptionValues::shownValue(*b, m_options[index]);
}

bool QMInspectorController::behaviorOptionDidChange(int index, double shownValue, bool didChange)
{
    if (!didChange || m_isUpdating || !behavior() || index < 0 || index >= m_options.size())
        return false;
    const QMBehaviorOptionDescription& option = m_options[index];
    return editBehavior(
        [&](QMBehavior& b) { return QMBehaviorOptionValues::setShownValue(b, option, shownValue); },
        option.finalChange);
}

double QMInspectorController::behaviorColourPart(int index, int part) const
{
    const QMBehavior* b = behavior();
    if (!b || index < 0 || index >= m_options.size())
        return 0;
    // Works on a copy, so choosing the colour part leaves the stored description as it was.
    QMBehaviorOptionDescription option = m_options[index];
    option.component = part;
    return QMBehaviorOptionValues::shownValue(*b, option);
}

bool QMInspectorController::behaviorColourDidChange(int index, double red, double green, double blue)
{
    if (m_isUpdating || !behavior() || index < 0 || index >= m_options.size())
        return false;
    QMBehaviorOptionDescription option = m_options[index];
    if (option.kind != QMBehaviorOptionDescription::Kind::Colour)
        return false;
    const double parts[3] = { red, green, blue };
    // All three or none: a colour is never left half changed.
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue))
        return false;
    return editBehavior(
        [&](QMBehavior& b) {
            for (int part = 0; part < 3; ++part) {
                option.component = part;
                if (!QMBehaviorOptionValues::setShownValue(b, option, parts[part]))
                    return false;
            }
            return true;
        },
        option.finalChange);
}

bool QMInspectorController::behaviorTextDidChange(int index, const QString& text)
{
    const QMBehavior* current = behavior();
    if (m_isUpdating || !current || index < 0 || index >= m_options.size())
        return false;
    const QMBehaviorOptionDescription& option = m_options[index];
    // Text equal to what is shown is dropped here, before a final edit is started for nothing.
    if (QMBehaviorOptionValues::shownText(*current, option) == text)
        return false;
    return editBehavior(
        [&](QMBehavior& b) { return QMBehaviorOptionValues::setShownText(b, option, text); }, true);
}

QString QMInspectorController::behaviorOptionText(int index) const
{
    const QMBehavior* b = behavior();
    if (!b || index < 0 || index >= m_options.size())
        return {};
    return QMBehaviorOptionValues::shownText(*b, m_options[index]);
}

// Ends the current edit and at once starts another, so the item stays open for editing while it is
// selected and later changes belong to a new step.
void QMInspectorController::completeEdit()
{
    if (!m_selectedItem)
        return;
    m_timeline.animationDidEndEditing(m_selectedItem);
    m_timeline.animationDidStartEditing(m_selectedItem);
}

void QMInspectorController::inspectorOptionsDidChange(const Notification& notification)
{
    // The timeline hears the same notification and recomputes the scene itself. The edits made
    // here complete themselves.
    if (!m_selectedItem || !notification.object || notification.object != m_selectedItem->behavior()
        || m_timeline.optionsEditing().isAnnouncing())
        return;
    if (m_editCompletes && m_editCompletes())
        completeEdit();
}

void QMInspectorController::inspectorOptionsDidFinalChange(const Notification& notification)
{
    // The null test matters for media items: without it, a notification that has no object would
    // match an item that has no behaviour.
    if (!m_selectedItem || !notification.object || notification.object != m_selectedItem->behavior())
        return;
    // The timeline takes in the change before the edit is closed.
    m_timeline.behaviorOptionsDidChange(notification);
    completeEdit();
}

QStringList QMInspectorController::scanBorderTitles(const QStringList& folders)
{
    QStringList titles;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& file : files) {
            const QString name = file.fileName();
            // The filter above lets hidden files in, so names with a leading dot are skipped here.
            // The ending is compared with regard to case: "Wood.tif" gives "Wood", while
            // "Wood.TIF" and "Wood.tiff" are passed over.
            if (name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".tif")))
                continue;
            titles.append(name.chopped(4));
        }
    }
    // Titles that differ only in case, or come from two folders, keep the order they were found
    // in. Duplicates stay in the list, and update() selects the first of them.
    std::stable_sort(titles.begin(), titles.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return titles;
}
