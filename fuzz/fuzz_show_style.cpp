// Show styles, a user's own files: reading never crashes, and a style that reads makes a project
// (or says why not) for a few photos with and without beats, within the size its spans allow.
#include "FuzzSupport.h"
#include "document/QMBuiltInBehaviors.h"
#include "document/QMShowMaker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        qmRegisterBuiltInBehaviors();
        return true;
    }();
    (void)registered;
    QString error;
    const std::optional<QMShowStyle> style = QMShowStyle::fromJson(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "fuzz", &error);
    if (!style) {
        if (error.isEmpty())
            fuzz::failure("a refused style says why");
        return 0;
    }
    QMShowRequest request;
    request.photos = { QStringLiteral("/nonexistent/a.jpg"), QStringLiteral("/nonexistent/b.jpg"),
        QStringLiteral("/nonexistent/c.jpg") };
    request.secondsPerPhoto = 1;
    QMBeats beats;
    beats.tempo = 120;
    beats.duration = 4;
    beats.beats = { 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5 };
    const QMBeats* const choices[] = { nullptr, &beats };
    for (const QMBeats* with : choices) {
        const std::optional<Dictionary> project = QMShowMaker::project(request, *style, with, &error);
        if (!project && error.isEmpty())
            fuzz::failure("a style that makes nothing says why");
        if (project) {
            const qsizetype items = project->value(QStringLiteral("Items")).toList().size();
            // Three media rows, then at most one item per span of each entry.
            const qsizetype most
                = 3 + qsizetype(style->items.size() + style->camera.size() + style->light.size()) * 3;
            if (items > most)
                fuzz::failure("more items than the style's spans make");
        }
    }
    return 0;
}
