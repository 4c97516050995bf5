#include "n3/apl2c_auth.h"

#include "n2/wire_writer.h"
#include "n3/answer_code.h"

TOctetStream EncodeL2Authentication(const tS_APL2C_AUTH_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutMac(req.first_mac);
    out.PutMac(req.second_mac);
    return payload;
}

// Only whether the adapter answered counts: its confirmation carries nothing
// the caller is told about, and an error confirmation is an answer too.
bool Exec_APL2C_AUTH(tS_APL2C_AUTH_REQ req) {
    return CallFromCInterface("Exec_APL2C_AUTH", false, [&] {
        TTxPacket request(kApl2cAuthMessage.requestMmtype, kApl2cAuthMessage.etherType, EncodeL2Authentication(req));
        TRxPacket reply;
        const TReplyKind kind = RunTransaction(kApl2cAuthMessage, request, reply);
        return kind != TReplyKind::kNone && kind != TReplyKind::kTooLong;
    });
}
