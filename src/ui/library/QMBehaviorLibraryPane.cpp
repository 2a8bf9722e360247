/*
 * Builds a tree of library entries from nested dictionaries and plays the selected one, with a
 * status line, a description and, on request, an OpenGL view. Each tree item carries its own
 * dictionary, which selection and dragging read back later, so the source dictionary is walked
 * just once, in the constructor. Selecting an entry passes its class and title to the preview,
 * which reports frames through a handler that refreshes the status line and the view. The preview
 * may be null; the tree then still fills and drags, but selecting changes nothing below it.
 */
#include "ui/library/QMBehaviorLibraryPane.h"

#include "document/QMBehaviorLibraryItems.h"
#include "document/QMBehaviorPreview.h"
#include "ui/library/QMOutlineView.h"
#include "ui/library/QMTextFieldCell.h"
#include "ui/scene/QMOpenGLViewWidget.h"

#include <QLabel>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Recurses depth first, so rows keep the order of the children. A group gets a bold row and its
// own children below it; any other entry ends the branch.
void addChildren(QTreeWidgetItem* parent, const Dictionary& group)
{
    for (const Dictionary& child : QMBehaviorLibraryItems::children(group)) {
        auto* item = new QTreeWidgetItem(parent, { child.value(QStringLiteral("Title")).toString() });
        item->setData(0, QMOutlineView::itemRole, child);
        const QString description = child.value(QStringLiteral("Description")).toString();
        if (!description.isEmpty())
            item->setToolTip(0, description);
        if (QMBehaviorLibraryItems::isGroup(child)) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            addChildren(item, child);
        }
    }
}

// Encodes the dragged rows for the outline. The mime object is created only once there is a
// payload, so the null return leaves nothing to free; otherwise the caller receives the new
// object.
QMimeData* writeItems(const QList<QTreeWidgetItem*>& items)
{
    QList<Dictionary> dictionaries;
    for (const QTreeWidgetItem* item : items)
        dictionaries.append(QMOutlineView::itemDictionary(item));
    const std::optional<QByteArray> payload = QMBehaviorLibraryItems::writeItems(dictionaries);
    if (!payload)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(PasteboardTypes::mimeType(QMBehaviorLibraryItems::behaviorPboardType), *payload);
    return data;
}

} // namespace

Dictionary QMBehaviorLibraryPane::itemDictionary(const QTreeWidgetItem* item)
{
    return QMOutlineView::itemDictionary(item);
}

QMBehaviorLibraryPane::QMBehaviorLibraryPane(
    const Dictionary& animationsDict, QMBehaviorPreview* preview, QWidget* parent, PreviewView view)
    : QWidget(parent)
    , m_outline(new QMOutlineView)
    , m_status(new QLabel)
    , m_description(new QLabel)
    , m_preview(preview)
{
    setAccessibleName(QStringLiteral("Library"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_outline->setAccessibleName(QStringLiteral("Animations"));
    m_outline->setItemDelegateForColumn(0, new QMTextFieldCell(m_outline));
    m_outline->setWriteItems(writeItems);
    // The invisible root stands in for the outermost dictionary, which therefore gets no row
    // itself. Expanding has to follow, as it affects only items already in the tree.
    addChildren(m_outline->invisibleRootItem(), animationsDict);
    m_outline->expandAll();

    auto* split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(m_outline);
    if (view == PreviewView::OpenGL) {
        m_previewView = new QMOpenGLViewWidget;
        m_previewView->setAccessibleName(QStringLiteral("Animation preview"));
        m_previewView->setMinimumSize(160, 90);
        QMOpenGLView& gl = m_previewView->view();
        gl.setDrawCoordSystem(false);
        gl.setDrawAspectRatioIndicators(false);
        // Drags begun on the picture come back to this pane, which starts them from the outline.
        gl.setForwardDragsToDelegate(true);
        gl.setDraggingDelegate(this);
        split->addWidget(m_previewView);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 1);
    }
    layout->addWidget(split, 1);
    m_status->setAccessibleName(QStringLiteral("Preview"));
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setVisible(false);
    layout->addWidget(m_description);
    connect(m_outline, &QMOutlineView::selectionDidChange, this, &QMBehaviorLibraryPane::selectionDidChange);
    // The handler captures this pane, so the destructor must take it back.
    if (m_preview)
        m_preview->setFrameHandler([this] { showPreviewFrame(); });
}

QMBehaviorLibraryPane::~QMBehaviorLibraryPane()
{
    // The preview is handed in from outside and can outlive the pane. Stopping it and clearing the
    // handler keeps a later frame from calling into a destroyed widget.
    if (m_preview) {
        m_preview->stop();
        m_preview->setFrameHandler(nullptr);
    }
}

void QMBehaviorLibraryPane::selectionDidChange()
{
    // Only the first selected row counts.
    const QList<QTreeWidgetItem*> selected = m_outline->selectedItems();
    if (selected.isEmpty() || !m_preview)
        return;
    const Dictionary entry = itemDictionary(selected.front());
    // A group leaves the running preview alone.
    if (QMBehaviorLibraryItems::isGroup(entry))
        return;
    // Stored before the preview switches, so frames reported from then on carry the new title.
    m_entryTitle = entry.value(QStringLiteral("Title")).toString();
    const QString description = entry.value(QStringLiteral("Description")).toString();
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    m_preview->setSelectedBehavior(entry.value(QStringLiteral("Class")).toString(), m_entryTitle);
    // The bare title stands until a reported frame replaces it with the frame count.
    m_status->setText(m_entryTitle);
    if (m_previewView)
        m_previewView->view().setOpenGLObjectsArrays(m_preview->previewOpenGLObjectsArray());
}

void QMBehaviorLibraryPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pictures load once the pane is on screen, not under the first press on an entry.
    if (m_preview)
        QTimer::singleShot(0, this, [this] {
            // Runs later from the event loop, hence the second check; with the pane as context,
            // the call is dropped if the pane is destroyed first.
            if (m_preview)
                m_preview->preparePictures();
        });
}

void QMBehaviorLibraryPane::restartPreview()
{
    // Replays the current selection, so with nothing or a group selected it does nothing.
    selectionDidChange();
}

void QMBehaviorLibraryPane::showPreviewFrame()
{
    if (!m_preview || !m_preview->previewAnimation())
        return;
    // The playhead counts from zero: playhead 0 with a limit of 60 reads "frame 1 of 60".
    m_status->setText(QStringLiteral("%1 — frame %2 of %3")
                          .arg(m_entryTitle)
                          .arg(m_preview->behaviorPreviewPlayhead() + 1)
                          .arg(m_preview->frameLimit()));
    if (m_previewView)
        m_previewView->view().setNeedsDisplay(true);
}

void QMBehaviorLibraryPane::beginDragging(QMOpenGLView&)
{
    // What is dragged is the outline's selection, whichever view reports the drag.
    m_outline->beginDragging();
}
