#pragma once
// The registry of loaded compositions: one renderer per composition file and size, made on first
// request and kept until every renderer is dropped.
#include "bundles/composition/QMCompositionRenderer.h"

#include <QSizeF>
#include <QString>

#include <memory>

class QMQCRenderer {
public:
    // The renderer of the file at that size, loaded (and rendered once at time 0) on first
    // request; none for an empty path or a file that cannot be loaded. The object is only
    // remembered, never compared.
    static QMCompositionRenderer* sharedRendererForPath(
        const QString& path, QSizeF size, const void* behavior);
    static void deallocAllRenderers();
    static int numberOfRenderers();

    QMQCRenderer(std::unique_ptr<QMCompositionRenderer> renderer, const QString& path, QSizeF size,
        const void* behavior); // initWithRenderer:path:size:forBehavior:
    ~QMQCRenderer();

    const void* behavior() const { return m_behavior; }
    QMCompositionRenderer* renderer() const { return m_renderer.get(); }
    const QString& path() const { return m_path; }
    QSizeF size() const { return m_size; }

private:
    const void* m_behavior;
    std::unique_ptr<QMCompositionRenderer> m_renderer;
    QString m_path;
    QSizeF m_size;
};
