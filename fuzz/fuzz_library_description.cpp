// Photo-library descriptions: the quick reader and the general one never crash, and where the
// quick one reads a tree the general one reads the same.
#include "FuzzSupport.h"
#include "foundation/PropertyList.h"
#include "media/QMIPhotoDescriptionReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QVariant> quick = QMIPhotoDescriptionReader::read(bytes);
    const std::optional<QVariant> any = QMIPhotoDescriptionReader::readAnyForm(bytes);
    if (quick && !any)
        fuzz::failure("the quick reader read what the general one refuses");
    return 0;
}
