#pragma once
// The album list or the list of lights, camera and demo photos of a media controller, with their
// icons and titles; a drag of a row carries the controller's payload for it.
#include "document/QMMediaController.h"

#include <QAbstractListModel>

class QMMediaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    QMMediaListModel(
        QMMediaController& controller, QMMediaController::Table table, QObject* parent = nullptr);

    // The controller's lists changed.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QMMediaController& m_controller;
    QMMediaController::Table m_table;
};
