#include "ui/library/QMBehaviorLibraryPane.h"

#include "document/QMBehaviorLibraryItems.h"
#include "document/QMBehaviorPreview.h"

#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

constexpr int dictionaryRole = Qt::UserRole + 1;

void addChildren(QTreeWidgetItem* parent, const Dictionary& group)
{
    for (const Dictionary& child : QMBehaviorLibraryItems::children(group)) {
        auto* item = new QTreeWidgetItem(parent, { child.value(QStringLiteral("Title")).toString() });
        item->setData(0, dictionaryRole, child);
        if (QMBehaviorLibraryItems::isGroup(child)) {
            item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            addChildren(item, child);
        }
    }
}

} // namespace

QStringList QMBehaviorOutlineView::mimeTypes() const
{
    return { PasteboardTypes::mimeType(QMBehaviorLibraryItems::behaviorPboardType) };
}

QMimeData* QMBehaviorOutlineView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QList<Dictionary> dictionaries;
    for (const QTreeWidgetItem* item : items)
        dictionaries.append(QMBehaviorLibraryPane::itemDictionary(item));
    const std::optional<QByteArray> payload = QMBehaviorLibraryItems::writeItems(dictionaries);
    if (!payload)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(PasteboardTypes::mimeType(QMBehaviorLibraryItems::behaviorPboardType), *payload);
    return data;
}

Dictionary QMBehaviorLibraryPane::itemDictionary(const QTreeWidgetItem* item)
{
    return item ? item->data(0, dictionaryRole).toMap() : Dictionary();
}

QMBehaviorLibraryPane::QMBehaviorLibraryPane(
    const Dictionary& animationsDict, QMBehaviorPreview* preview, QWidget* parent)
    : QWidget(parent)
    , m_outline(new QMBehaviorOutlineView)
    , m_status(new QLabel)
    , m_preview(preview)
{
    setAccessibleName(QStringLiteral("Library"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outline->setAccessibleName(QStringLiteral("Animations"));
    m_outline->setHeaderHidden(true);
    m_outline->setColumnCount(1);
    m_outline->setDragEnabled(true);
    m_outline->setDragDropMode(QAbstractItemView::DragOnly);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    addChildren(m_outline->invisibleRootItem(), animationsDict);
    m_outline->expandAll();
    layout->addWidget(m_outline, 1);
    m_status->setAccessibleName(QStringLiteral("Preview"));
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &QMBehaviorLibraryPane::selectionDidChange);
    if (m_preview)
        m_preview->setFrameHandler([this] { showPreviewFrame(); });
}

void QMBehaviorLibraryPane::selectionDidChange()
{
    const QList<QTreeWidgetItem*> selected = m_outline->selectedItems();
    if (selected.isEmpty() || !m_preview)
        return;
    const Dictionary entry = itemDictionary(selected.front());
    // A group leaves the running preview alone.
    if (QMBehaviorLibraryItems::isGroup(entry))
        return;
    m_preview->setSelectedBehavior(
        entry.value(QStringLiteral("Class")).toString(), entry.value(QStringLiteral("Title")).toString());
    m_entryTitle = entry.value(QStringLiteral("Title")).toString();
    m_status->setText(m_entryTitle);
}

void QMBehaviorLibraryPane::showPreviewFrame()
{
    if (!m_preview || !m_preview->previewAnimation())
        return;
    m_status->setText(QStringLiteral("%1 — frame %2 of %3")
                          .arg(m_entryTitle)
                          .arg(m_preview->behaviorPreviewPlayhead() + 1)
                          .arg(QMBehaviorPreview::previewFrames));
}
