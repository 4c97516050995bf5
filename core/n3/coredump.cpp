/*
 * Starts a core dump on the selected adapter and lets C callers register for the indications that
 * carry the dump. Exec_COREDUMP sends the one-byte request through RunTransaction and then reports
 * status 1.
 */
#include "n3/coredump.h"

#include "interface_edge.h"
#include "n2/log.h"
#include "n2/plcmgmt_object.h"
#include "n2/wire_writer.h"

TOctetStream EncodeCoredump() {
    TOctetStream payload;
    TWireWriter(payload).PutU8(0x00);
    return payload;
}

void Exec_COREDUMP(int32_t* status) {
    PLCMGMT_ASSERT(status != nullptr);
    CallFromCInterface("Exec_COREDUMP", [] {
        TTxPacket request(kCoredumpMessage.requestMmtype, kCoredumpMessage.etherType, EncodeCoredump());
        TRxPacket ignored;
        // The reply kind is discarded, so a time-out or an error confirmation still ends with
        // status 1.
        RunTransaction(kCoredumpMessage, request, ignored);
    });
    *status = PLCMGMT_STATUS_DECODED;
}

void Suscribe_COREDUMP_IND(void (*callback)(unsigned char* data, unsigned short len)) {
    CallFromCInterface("Suscribe_COREDUMP_IND", [&] { Subscribe(callback, kMmtypeCoredumpInd); });
}

void Unsubscribe_COREDUMP_IND(void (*callback)(unsigned char* data, unsigned short len)) {
    CallFromCInterface("Unsubscribe_COREDUMP_IND", [&] { Unsubscribe(callback); });
}
