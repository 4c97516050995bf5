/*
 * Sends the caller's argument byte as the whole APFW_FACTORY_RESET payload. The decoder reads
 * nothing and reports success for any answer, so the result carries nothing from the adapter.
 */
#include "n3/apfw_factory_reset.h"

#include "interface_edge.h"
#include "n2/wire_writer.h"

TOctetStream EncodeFactoryReset(uint8_t argument) {
    TOctetStream payload;
    TWireWriter(payload).PutU8(argument);
    return payload;
}

int DecodeFactoryResetConfirmation(TWireReader&, tS_APFW_FACTORY_RESET_Result&) {
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_FACTORY_RESET(uint8_t argument, tS_APFW_FACTORY_RESET_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_FACTORY_RESET", result, [&] {
        ExecuteCommand(kApfwFactoryResetMessage, EncodeFactoryReset(argument), result, DecodeFactoryResetConfirmation);
    });
}
