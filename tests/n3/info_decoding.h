#pragma once

// What the decoding tests of the information commands share: payloads as
// byte vectors, a decoder run over exactly the payload's bytes, and records
// that start out as an uninitialised caller's would.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "n2/wire_reader.h"
#include "n3/payload_decoding.h"
#include "plcmgmt/types.h"

namespace infotest {

using n3test::Bytes;
using n3test::DecodePayload;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Fills a record with a pattern that is neither a valid pointer nor a
// sensible count, as a caller's uninitialised record holds.
template <typename Record>
void Scribble(Record& record) {
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
}

// Decodes every proper prefix of a valid payload into a scribbled record and
// hands (length, status, record) to check; then frees the record. Under the
// sanitizer build this also proves that no cut leaks or reads too far.
template <typename Cnf, typename Decode, typename Free, typename Check>
void DecodeEveryCut(const Bytes& valid, Decode decode, Free free, Check check) {
    for (size_t length = 0; length < valid.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(valid.size()));
        Cnf cnf;
        Scribble(cnf);
        const int32_t status = DecodePayload(Bytes(valid.begin(), valid.begin() + length), cnf, decode);
        check(length, status, cnf);
        free(&cnf);
    }
}

// One payload of a station-list answer: the status it gives and the number of
// stations it leaves in the record.
struct StationListRow {
    const char* name;
    Bytes payload;
    int32_t status;
    uint8_t numStations;
};

// Decodes each row into a scribbled record and checks status, count and
// whether a list was built; then frees the record.
template <typename Cnf, typename Decode, typename Free>
void ExpectStationListRows(const std::vector<StationListRow>& rows, Decode decode, Free free) {
    for (const StationListRow& row : rows) {
        SCOPED_TRACE(row.name);
        Cnf cnf;
        Scribble(cnf);
        EXPECT_EQ(DecodePayload(row.payload, cnf, decode), row.status);
        EXPECT_EQ(cnf.num_stations, row.numStations);
        EXPECT_EQ(cnf.stations != nullptr, row.numStations != 0);
        free(&cnf);
    }
}

}  // namespace infotest
