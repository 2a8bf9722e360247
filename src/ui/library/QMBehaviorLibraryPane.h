#pragma once
// The Library tab: the catalogue's outline, fully expanded, over the live preview; selecting an
// entry starts its preview on the demo photos, dragging an entry out (from the outline or from
// the preview) carries it to the timeline.
#include "foundation/Dictionary.h"
#include "rendering/QMOpenGLView.h"

#include <QWidget>

class QLabel;
class QTreeWidgetItem;
class QMBehaviorPreview;
class QMOpenGLViewWidget;
class QMOutlineView;

class QMBehaviorLibraryPane : public QWidget, public QMOpenGLViewDelegate {
    Q_OBJECT
public:
    enum class PreviewView { OpenGL, TextOnly };
    // animationsDict: the document's outline (QMDocument::animationsDict); preview: the document's
    // preview, or none. TextOnly leaves out the OpenGL view (where no OpenGL can be had).
    QMBehaviorLibraryPane(const Dictionary& animationsDict, QMBehaviorPreview* preview,
        QWidget* parent = nullptr, PreviewView view = PreviewView::OpenGL);
    ~QMBehaviorLibraryPane() override;

    QMOutlineView* outline() const { return m_outline; }
    QLabel* previewStatus() const { return m_status; }
    // The selected entry's "Description", hidden for an entry without one.
    QLabel* entryDescription() const { return m_description; }
    QMOpenGLViewWidget* previewView() const { return m_previewView; }
    // The entry's dictionary held by an outline item.
    static Dictionary itemDictionary(const QTreeWidgetItem* item);
    // Shows the preview's current frame.
    void showPreviewFrame();
    // The selected entry's preview from frame 0 again (the document displays at the playhead).
    void restartPreview();

    // QMOpenGLViewDelegate: a drag in the preview drags the selected entry.
    void takeCameraValueFrom(QMOpenGLView&) override { }
    void beginDragging(QMOpenGLView& view) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectionDidChange();

    QMOutlineView* m_outline;
    QMOpenGLViewWidget* m_previewView = nullptr;
    QLabel* m_status;
    QLabel* m_description;
    QMBehaviorPreview* m_preview;
    QString m_entryTitle;
};
