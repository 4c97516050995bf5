#include "n2/log.h"
#include "plcmgmt/info_commands.h"

// Kept for callers that lay out parameter values themselves; the commands of
// the library write their numbers through the octet stream.
extern "C" void UnpackValue(uint8_t width, uint8_t* buffer, uint16_t* position, uint32_t value) {
    if (width < 1 || width > 4)
        PLCMGMT_FATAL("%d", width);
    if (buffer == nullptr || position == nullptr)
        return;
    for (unsigned i = 0; i < width; ++i)
        buffer[*position + i] = static_cast<uint8_t>(value >> (8 * i));
    *position = static_cast<uint16_t>(*position + width);
}
