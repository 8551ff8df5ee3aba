// Feeds arbitrary bytes to the model file reader; whatever it accepts must
// keep its promises and survive a write and a second read unchanged.
#include "model/ModelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    ModelFile file;
    if (!ModelFile::parse(bytes, &file))
        return 0;
    if (file.records.size() > ModelFile::MaxModels ||
        file.modelData.size() + file.systemData.size() + ModelFile::IndexSize != int(size))
        std::abort();
    for (int k = 0; k < file.records.size(); ++k) {
        if (file.records[k].name.size() > ModelFile::NameSize || file.records[k].name.contains('\0'))
            std::abort();
        if (file.model(k).size() != file.modelLength())
            std::abort();
    }
    ModelFile again;
    if (!ModelFile::parse(file.serialize(), &again) || again.serialize() != file.serialize())
        std::abort();
    return 0;
}
