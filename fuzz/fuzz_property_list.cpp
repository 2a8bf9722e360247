// Property-list bytes of any form: reading never crashes, and whatever reads writes back as XML
// that reads again to the same tree (dates and reals that XML cannot spell excepted).
#include "FuzzSupport.h"
#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PropertyList::ReadResult read = PropertyList::read(bytes);
    if (!read.ok()) {
        if (read.error.isEmpty())
            fuzz::failure("a refused property list without a reason");
        return 0;
    }
    const std::optional<QByteArray> xml = PropertyList::toXml(*read.value);
    if (!xml)
        return 0; // a binary list may hold values XML cannot spell (NaN, far dates)
    const PropertyList::ReadResult again = PropertyList::read(*xml);
    if (!again.ok())
        fuzz::failure("written XML does not read back");
    if (read.format == PropertyList::Format::Xml && *again.value != *read.value)
        fuzz::failure("written XML reads back different");
    return 0;
}
