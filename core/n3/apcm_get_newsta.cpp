#include "n3/apcm_get_newsta.h"

#include <cstring>

#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

constexpr TCommandMessage kNewStations{"APCM_GET_NEWSTA", 0xA014, kEtherTypeVendorMme};

// A text as a length byte and that many bytes, into a cleared area. The area
// always ends in a zero byte, so that a caller may read it as a C string: a
// text that leaves no zero byte in it (64 bytes without one, or more than
// 64) is not cut short but refuses the answer, so that a caller never shows
// a silently shortened name.
bool ReadText(TWireReader& in, uint8_t& length, char (&area)[PLCMGMT_NEWSTA_TEXT_SIZE]) {
    length = in.ReadU8();
    if (length > sizeof area)
        return false;
    in.ReadBytes(reinterpret_cast<unsigned char*>(area), length);
    return in.Ok() && std::memchr(area, '\0', sizeof area) != nullptr;
}

bool ReadStation(TWireReader& in, tS_APCM_GET_NEWSTA_STATION& station) {
    in.ReadBytes(station.mac, sizeof station.mac);
    station.sta_byte6 = in.ReadU8();
    station.sta_byte7 = in.ReadU8();
    if (!ReadText(in, station.text1_length, station.text1) || !ReadText(in, station.text2_length, station.text2))
        return false;
    station.sta_last_byte = in.ReadU8();
    return in.Ok();
}

}  // namespace

int32_t DecodeNewStations(TWireReader& in, tS_APCM_GET_NEWSTA_CNF& cnf) {
    cnf = {};
    const uint8_t count = in.ReadU8();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    // Entries vary in length: each is checked as it is read, and the list
    // built so far is dropped at the first one that does not fit.
    TLinkedRecords<tS_APCM_GET_NEWSTA_STATION> stations;
    for (unsigned i = 0; i < count; ++i) {
        if (!ReadStation(in, stations.Append()))
            return PLCMGMT_STATUS_UNEXPECTED;
    }
    cnf.num_stations = count;
    cnf.stations = stations.Release();
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_APCM_GET_NEWSTA(tS_APCM_GET_NEWSTA_Result* result) {
    RunCommandFromCInterface(kNewStations.name, result, [&] {
        ExecuteCommand(kNewStations, TOctetStream(), result, [](TWireReader& in, tS_APCM_GET_NEWSTA_Result& decoded) {
            return DecodeNewStations(in, decoded.cnf);
        });
    });
}

extern "C" void Free_APCM_GET_NEWSTA_CNF(tS_APCM_GET_NEWSTA_CNF* cnf) {
    if (cnf == nullptr || cnf->num_stations == 0)
        return;
    FreeLinkedRecords(cnf->stations);
    cnf->num_stations = 0;
}
