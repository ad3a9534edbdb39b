// PNG and JPEG bytes decoded into pixels (the format is told by the magic).
#include <cstddef>
#include <cstdint>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::quietLogs();
    eng::AutoreleasePool::Scope pool;
    eng::RefPtr<eng::Image> image(eng::Image::create());
    if (image->initWithEncodedData(bytes, size, "fuzz", true)) {
        image->unpremultiplyAlpha();
        image->flipVertical();
    }
    return 0;
}
