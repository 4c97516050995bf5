#include "n3/apsta_info.h"

#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

constexpr TCommandMessage kStationInfo{"APSTA_INFO", 0xA04C, kEtherTypeVendorMme};

// The chip identifier, five words and the entry count take 25 bytes; an
// answer must carry more than that.
constexpr size_t kShortestAnswerOctets = 26;
constexpr size_t kEntryOctets = 1 + 4;

// Reads the entries; false, with nothing kept, when the count reaches past
// the payload.
bool ReadEntries(TWireReader& in, uint8_t count, TLinkedRecords<tS_APSTA_INFO_ENTRY>& entries) {
    if (in.Remaining() < count * kEntryOctets)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        tS_APSTA_INFO_ENTRY& entry = entries.Append();
        entry.entry_id = in.ReadU8();
        entry.entry_value = in.ReadU32Le();
    }
    return in.Ok();
}

// Older firmware ends its answer early: after the entries, after the text,
// after the firmware version and the next word, or before the two closing
// bytes. Each group is read only when the payload holds all of it.
void ReadVersionTail(TWireReader& in, tS_APSTA_INFO_CNF& cnf) {
    if (in.Remaining() >= 8) {
        cnf.fw_version = in.ReadU32Le();
        cnf.info_word7 = in.ReadU32Le();
        if (in.Remaining() >= 4)
            cnf.info_word8 = in.ReadU32Le();
    }
    if (in.Remaining() >= 2) {
        cnf.info_byte1 = in.ReadU8();
        cnf.info_byte2 = in.ReadU8();
    }
}

}  // namespace

int32_t DecodeStationInfo(TWireReader& in, tS_APSTA_INFO_CNF& cnf) {
    cnf = {};
    if (in.Remaining() < kShortestAnswerOctets)
        return PLCMGMT_STATUS_UNEXPECTED;
    tS_APSTA_INFO_CNF decoded{};
    decoded.chip_id = in.ReadU32Le();
    decoded.info_word1 = in.ReadU32Le();
    decoded.info_word2 = in.ReadU32Le();
    decoded.info_word3 = in.ReadU32Le();
    decoded.info_word4 = in.ReadU32Le();
    decoded.info_word5 = in.ReadU32Le();
    decoded.num_entries = in.ReadU8();
    TLinkedRecords<tS_APSTA_INFO_ENTRY> entries;
    if (!ReadEntries(in, decoded.num_entries, entries))
        return PLCMGMT_STATUS_UNEXPECTED;

    std::unique_ptr<char[], TFreeDeleter> text;
    if (in.Remaining() >= 4) {
        decoded.info_word6 = in.ReadU32Le();
        if (in.Remaining() >= 1) {
            decoded.text_length = in.ReadU8();
            if (in.Remaining() < decoded.text_length)
                return PLCMGMT_STATUS_UNEXPECTED;
            // One byte more than the text, left 0, so that a caller who takes
            // it for a C string stops at its end.
            if (decoded.text_length != 0) {
                text.reset(CopyCText(in.Current(), decoded.text_length));
                in.Skip(decoded.text_length);
            }
            ReadVersionTail(in, decoded);
        }
    }
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    decoded.entries = entries.Release();
    decoded.text = text.release();
    cnf = decoded;
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_APSTA_INFO(tS_APSTA_INFO_Result* result) {
    RunCommandFromCInterface(kStationInfo.name, result, [&] {
        ExecuteCommand(kStationInfo, TOctetStream(), result, [](TWireReader& in, tS_APSTA_INFO_Result& decoded) {
            return DecodeStationInfo(in, decoded.cnf);
        });
    });
}

extern "C" void Free_APSTA_INFO_CNF(tS_APSTA_INFO_CNF* cnf) {
    if (cnf == nullptr)
        return;
    if (cnf->num_entries != 0) {
        FreeLinkedRecords(cnf->entries);
        cnf->num_entries = 0;
    }
    if (cnf->text_length != 0 && cnf->text != nullptr) {
        std::free(cnf->text);
        cnf->text = nullptr;
    }
}
