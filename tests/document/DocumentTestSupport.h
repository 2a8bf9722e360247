/*
 * Gives document tests a fixture that builds documents without a window and turns project
 * dictionaries into bytes and back. The usual path starts at project(), filled with items from
 * demoItem() or behaviorItem(), goes through xml() to bytes and into open(), which makes a
 * document with newDocument() and loads them; saved() leads back from a document to a dictionary.
 * The documents of one test share the fixture's alerts and pools by pointer, so they must be
 * destroyed before the fixture is.
 */
#pragma once
// Documents wired for tests: recorded alerts, the real texture pools (the demo photos load at
// the smallest useful size), no window. Helpers build project files as property lists.
#include "document/QMBuiltInBehaviors.h"
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "foundation/PropertyList.h"
#include "rendering/QMTexturePool.h"
#include "support/RecordingAlertPresenter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any document exists, because loading and making behaviors look classes up by
        // name.
        qmRegisterBuiltInBehaviors();
        QMTexturePool::setProgressPanel(nullptr);
    }

    std::unique_ptr<QMDocument> newDocument(bool compositionsAvailable = false)
    {
        QMDocumentServices services;
        services.timeline.alertPresenter = &alerts;
        services.timeline.texturePoolProvider = &pools;
        services.timeline.quartzCompositionsAvailable = compositionsAvailable;
        services.makerWebAddress = QStringLiteral("https://quillmere.example");
        services.plugins = plugins;
        auto document = std::make_unique<QMDocument>(services);
        // Called by hand because no window is there to trigger it; callers get a document that is
        // already set up.
        document->windowControllerDidLoadNib();
        return document;
    }

    // A set-up document that opened the bytes; the result of loading in `loaded`.
    std::unique_ptr<QMDocument> open(const QByteArray& bytes, bool* loaded = nullptr)
    {
        auto document = newDocument();
        // A failed load still returns the document, so a test can look at its state and at the
        // recorded alerts; only `loaded` tells the outcome.
        const bool ok = document->loadDataRepresentation(bytes, QMDocument::documentTypeName);
        if (loaded)
            *loaded = ok;
        return document;
    }

    // A dictionary that can't be written gives empty bytes instead of an error.
    static QByteArray xml(const Dictionary& d) { return PropertyList::toXml(d).value_or(QByteArray()); }

    static Dictionary parse(const QByteArray& bytes)
    {
        // The value is dereferenced only after ok(); unreadable bytes give an empty dictionary, so
        // check for an expected key rather than for a failure.
        const PropertyList::ReadResult read = PropertyList::read(bytes);
        return read.ok() ? read.value->toMap() : Dictionary();
    }

    static Dictionary saved(const QMDocument& document)
    {
        return parse(document.dataRepresentationOfType(QMDocument::documentTypeName).value_or(QByteArray()));
    }

    // The smallest project file: version 300, one default track, the given items.
    static Dictionary project(const QVariantList& items = {})
    {
        // The counts must agree with what follows: one track means the single key "Track 0", and
        // two layers go with two titles.
        return Dictionary { { QStringLiteral("FileFormatVersion"), qint64(300) },
            { QStringLiteral("NumberOfTracks"), qint64(1) },
            { QStringLiteral("Track 0"),
                Dictionary { { QStringLiteral("NumberOfLayers"), qint64(2) },
                    { QStringLiteral("LayerTypes"), qint64(0) }, { QStringLiteral("LayerActive"), qint64(3) },
                    { QStringLiteral("LayerTitles"),
                        QVariantList {
                            QStringLiteral("Media Track 1"), QStringLiteral("Animation Layer") } } } },
            { QStringLiteral("Items"), items } };
    }

    static Dictionary demoItem(int photos, int track = 0)
    {
        return Dictionary { { QStringLiteral("Type"), qint64(503) },
            { QStringLiteral("Track"), qint64(track) }, { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
            { QStringLiteral("Locked"), false }, { QStringLiteral("MediaDemoPhotos"), qint64(photos) } };
    }

    static Dictionary behaviorItem(
        const QString& className, int x, int width, int layer = 1, const Dictionary& options = {})
    {
        // The options go in first and the class after them, so a "Class" key in the options is
        // overwritten by className. With x 10 and width 50 the frame below becomes "{{10, 24},
        // {50, 31}}".
        Dictionary behavior = options;
        behavior.insert(QStringLiteral("Class"), className);
        return Dictionary { { QStringLiteral("Type"), qint64(201) }, { QStringLiteral("Track"), qint64(0) },
            { QStringLiteral("Layer"), qint64(layer) },
            { QStringLiteral("Frame"), QStringLiteral("{{%1, 24}, {%2, 31}}").arg(x).arg(width) },
            { QStringLiteral("Locked"), false }, { QStringLiteral("Behavior"), behavior } };
    }

    RecordingAlertPresenter alerts;
    QMDocumentTexturePools pools;
    // Read at each newDocument() call, so set it before making the document that needs it.
    const QMPluginLoader* plugins = nullptr; // given to the documents made from now on
};
