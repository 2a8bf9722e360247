// Project files: opening never crashes, and whatever opens is saved, and the saved file opens to
// the same project.
#include "FuzzSupport.h"
#include "document/QMBuiltInBehaviors.h"
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "foundation/AlertPresenter.h"
#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>

namespace {
// Returns 0 at once for each alert, so a run never waits for a person to answer.
class SilentAlerts : public AlertPresenter {
public:
    int runAlert(const Alert&) override { return 0; }
};

// Media of a fuzzed project would name any file of this machine: every track stays empty.
class EmptyPools : public QMTexturePoolProvider {
public:
    QMTexturePoolRef poolForAlbum(const QString&, int) override { return emptyPool(); }
    QMTexturePoolRef sharedTexturePoolForFilenames(const QStringList&, int) override { return emptyPool(); }
    QMTexturePoolRef sharedTexturePoolWithNumberOfDemoPhotos(int, int) override { return emptyPool(); }
    QMTexturePoolRef sharedTexturePoolWithOneTransparentImageForSize(int) override { return emptyPool(); }
    // The four pool methods above all end here, so the albums, file names and sizes found in the
    // input are ignored.
    QMTexturePoolRef emptyPool() override { return m_pools.emptyPool(); }
    bool numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts) override
    {
        return m_pools.numFilesIsBelowMax(paths, alerts);
    }

private:
    QMDocumentTexturePools m_pools;
};

// Builds a document from the bytes and puts the result of windowControllerDidLoadNib in ok. The
// document is returned in either case, so callers look at ok before using it.
std::unique_ptr<QMDocument> opened(const QByteArray& bytes, bool* ok)
{
    // Static because the services carry the addresses of both objects: they must outlive each
    // document opened here.
    static SilentAlerts alerts;
    static EmptyPools pools;
    QMDocumentServices services;
    services.timeline.alertPresenter = &alerts;
    services.timeline.texturePoolProvider = &pools;
    services.makerWebAddress = QStringLiteral("https://quillmere.example");
    auto document = std::make_unique<QMDocument>(services);
    document->loadDataRepresentation(bytes, QMDocument::documentTypeName);
    *ok = document->windowControllerDidLoadNib();
    return document;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qmRegisterBuiltInBehaviors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool ok = false;
    const auto document = opened(bytes, &ok);
    if (!ok)
        return 0;
    const std::optional<QByteArray> saved = document->dataRepresentationOfType(QMDocument::documentTypeName);
    if (!saved)
        fuzz::failure("an opened project cannot be saved");
    bool reopenedOk = false;
    const auto reopened = opened(*saved, &reopenedOk);
    if (!reopenedOk)
        fuzz::failure("a saved project does not open again");
    // The second save is compared with the first, not with the input, because one project can be
    // spelled in more than one way. A second save that yields nothing also counts as different,
    // since an empty optional never equals a filled one.
    if (reopened->dataRepresentationOfType(QMDocument::documentTypeName) != saved)
        fuzz::failure("a saved project opens to a different project");
    return 0;
}
