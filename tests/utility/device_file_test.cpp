/*
 * Tests the device file code: formatting a linked list of device records as text, writing that
 * list merged with a stored list, reading a file back and completing scanned records from it, and
 * building the file's path. Helpers turn Fields values into records with MakeRecord and MakeList,
 * own lists through DeviceList so DeleteList runs at scope end, and copy lists back into Fields
 * vectors with FieldsOf for comparison. A list read from a file comes back in reverse file order,
 * so ReadBack and several tests pass it through Reversed first. Each file test works in its own
 * TempDir, so no row sees another row's file.
 */
#include "device_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using plctest::ReadFile;
using plctest::TempDir;

// A record's stored fields, in the order of the file.
struct Fields {
    // Text fields are copied into fixed-size arrays; the damaged-file test expects at most 4, 10,
    // 19, 19, 7, 79, 19 and 19 characters to survive, in this order.
    std::string type, name, mac, hostMac, chip, firmware, devicePassword, networkPassword;
    // The defaults 0 and 1 match what the damaged-file test expects a fresh record to keep when
    // its numbers cannot be read.
    int standby = 0;
    int priority = 1;
    // The defaulted comparison checks all ten members in declaration order, which lets EXPECT_EQ
    // compare whole vectors of records.
    bool operator==(const Fields&) const = default;
};

// googletest finds this overload to print a Fields value on failure; firmware and network password
// are quoted so an empty text or one with blanks stays visible.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << "{" << f.type << " " << f.name << " " << f.mac << " " << f.hostMac << " " << f.chip << " '" << f.firmware
         << "' " << f.devicePassword << " '" << f.networkPassword << "' standby " << f.standby << " priority "
         << f.priority << "}";
}

// The record comes from NewDeviceRecord and belongs to the caller, who frees it with DeleteList or
// hands it to a DeviceList; pNext is left for MakeList to set.
TESSO_DEVICE* MakeRecord(const Fields& f) {
    TESSO_DEVICE* record = NewDeviceRecord();
    CopyToField(record->szType, f.type);
    CopyToField(record->szName, f.name);
    CopyToField(record->szMAC, f.mac);
    CopyToField(record->szHostMAC, f.hostMac);
    CopyToField(record->szChip, f.chip);
    CopyToField(record->szFirmware, f.firmware);
    CopyToField(record->szDevicePassword, f.devicePassword);
    CopyToField(record->szNetworkPassword, f.networkPassword);
    record->nStandby = f.standby;
    record->nPriority = f.priority;
    return record;
}

// DeviceList frees a list by handing its head to DeleteList, so one owner releases the whole chain
// at scope end.
struct ListDeleter {
    void operator()(TESSO_DEVICE* list) const { DeleteList(list); }
};
using DeviceList = std::unique_ptr<TESSO_DEVICE, ListDeleter>;

// Walks the vector backwards and pushes each record in front, so the list keeps the vector's
// order; for {A, B}, B becomes the head first and then A is linked in front of it. An empty vector
// gives a DeviceList holding null.
DeviceList MakeList(const std::vector<Fields>& records) {
    TESSO_DEVICE* head = nullptr;
    for (auto f = records.rbegin(); f != records.rend(); ++f) {
        TESSO_DEVICE* record = MakeRecord(*f);
        record->pNext = head;
        head = record;
    }
    return DeviceList(head);
}

// Follows pNext until null; the braces fill Fields in member order, copying each char array into a
// std::string.
std::vector<Fields> FieldsOf(const TESSO_DEVICE* list) {
    std::vector<Fields> records;
    for (; list != nullptr; list = list->pNext)
        records.push_back({list->szType, list->szName, list->szMAC, list->szHostMAC, list->szChip, list->szFirmware,
                           list->szDevicePassword, list->szNetworkPassword, list->nStandby, list->nPriority});
    return records;
}

// f with the changes change makes.
template <class Change>
Fields With(Fields f, const Change& change) {
    // f is taken by value, so the shared constants passed in stay unchanged.
    change(f);
    return f;
}

std::vector<Fields> Reversed(std::vector<Fields> records) {
    return {records.rbegin(), records.rend()};
}

// Binary mode keeps "\r\n" and other bytes exactly as given; the temporary stream flushes and
// closes at the end of the statement.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The records the file at path holds, in file order.
std::vector<Fields> ReadBack(const std::string& path) {
    // The read must report 1; the list is copied into strings by FieldsOf before owner frees it,
    // and Reversed restores file order.
    TESSO_DEVICE* stored = nullptr;
    EXPECT_EQ(ReadFileDeviceInfoAll(path.c_str(), nullptr, &stored), 1);
    const DeviceList owner(stored);
    return Reversed(FieldsOf(stored));
}

// directory_iterator gives no fixed order, so the names are sorted before two listings are
// compared.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Masking with 07777 drops the file-type bits and keeps the permission and special bits, so the
// result compares directly with 0600 or 0700.
unsigned ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A record with every text set and standby 1, priority 3, so any field a merge or read changes
// shows.
const Fields kLocal{"LOC", "Kitchen", "00:B0:52:00:00:01", "00:11:22:33:44:55", "KRLN603", "1.2.3",
                    "ABCD-EFGH-IJKL-MNOP", "HomeNetwork", 1, 3};
// The remote record uses "null" for unset texts and an empty firmware, which the format writes as
// kEmptyWord.
const Fields kRemote{"REM", "null", "00:B0:52:00:00:02", "null", "QCA7420", "", "null", "null", 0, 2};

// What the empty-text word looks like in a file.
const std::string kEmptyWord =
    "(empty-text:this-word-is-longer-than-any-text-field-holds,so-no-stored-text-can-equal-it)";

}  // namespace

// Records are written in list order, ten lines each, with an empty line after each record; blanks
// and tabs inside a text become underscores, so "my home\tnet" is written as "my_home_net".
TEST(DeviceFile, FormatWritesTenLinesAndAnEmptyLinePerRecord) {
    Fields spaced = kRemote;
    spaced.networkPassword = "my home\tnet";
    const DeviceList list = MakeList({kLocal, spaced});
    EXPECT_EQ(FormatDeviceFile(list.get()),
              "LOC\n"                  // site
              "Kitchen\n"              // node name
              "00:B0:52:00:00:01\n"    // MAC
              "00:11:22:33:44:55\n"    // host MAC
              "KRLN603\n"              // chip
              "1.2.3\n"                // firmware
              "ABCD-EFGH-IJKL-MNOP\n"  // device password
              "HomeNetwork\n"          // network password
              "1\n"                    // standby comes before
              "3\n"                    // priority
              "\n"
              "REM\n"
              "null\n"  // unset texts stay "null"
              "00:B0:52:00:00:02\n"
              "null\n"
              "QCA7420\n" +
                  kEmptyWord +  // empty firmware: one word all the same
                  "\n"
                  "null\n"
                  "my_home_net\n"  // blanks would split it into three words
                  "0\n"
                  "2\n"
                  "\n");
}

// With no stored list the file holds the current list as it stands; reading yields it reversed. A
// ten-character name and the int minimum check that full fields and extreme numbers survive.
TEST(DeviceFile, CurrentListWrittenAloneReadsBackInReverseOrder) {
    TempDir dir;
    const std::string path = dir.File("plc.data");
    Fields fullName = kLocal;
    fullName.name = "ten_chars_";
    fullName.mac = "00:B0:52:00:00:03";
    Fields negative = kRemote;
    negative.mac = "00:B0:52:00:00:04";
    negative.standby = -1;
    // Written as a difference because the literal 2147483648 does not fit in int; the expression
    // gives the int minimum without overflow.
    negative.priority = -2147483647 - 1;
    const std::vector<Fields> written{kLocal, kRemote, fullName, negative};
    const DeviceList current = MakeList(written);

    ASSERT_EQ(WriteFileDeviceInfoAll(nullptr, current.get(), path.c_str()), 1);
    TESSO_DEVICE* stored = nullptr;
    ASSERT_EQ(ReadFileDeviceInfoAll(path.c_str(), nullptr, &stored), 1);
    const DeviceList owner(stored);
    EXPECT_EQ(FieldsOf(stored), Reversed(written));
    // Written alone, the current list is not changed.
    EXPECT_EQ(FieldsOf(current.get()), written);
}

TEST(DeviceFile, WriteMergesTheCurrentListIntoTheStoredOne) {
    const Fields scannedLocal{"LOC", "Den", kLocal.mac, "66:77:88:99:AA:BB", "KRLN605", "2.0.0", "QRST-UVWX-YZAB-CDEF",
                              "OtherNetwork", 0, 0};
    const Fields scannedNew{"REM", "Attic", "00:B0:52:00:00:07", "null", "QCA7500", "", "WXYZ-WXYZ-WXYZ-WXYZ",
                            "Net", 1, 2};
    const Fields scannedOther = With(scannedNew, [](Fields& f) { f.mac = "00:B0:52:00:00:08"; });
    // kLocal after the merge of scannedLocal: site, host MAC, chip, firmware
    // and network password stay.
    const Fields mergedLocal{"LOC", "Den", kLocal.mac, kLocal.hostMac, kLocal.chip, kLocal.firmware,
                             "QRST-UVWX-YZAB-CDEF", kLocal.networkPassword, 0, 0};
    // The records the merge adds for scannedNew and scannedOther.
    const Fields addedNew{"null", "Attic", "00:B0:52:00:00:07", "null", "null", "null", "WXYZ-WXYZ-WXYZ-WXYZ",
                          "null", 1, 2};
    const Fields addedOther = With(addedNew, [](Fields& f) { f.mac = "00:B0:52:00:00:08"; });
    // A scanned record whose name and device password are "null" replaces the stored ones in a
    // write, unlike the read, which keeps stored texts over scanned "null".
    const Fields unnamedLocal = With(kLocal, [](Fields& f) {
        f.name = "null";
        f.devicePassword = "null";
    });
    // A second stored record with kLocal's MAC, used to show that only the first match is merged.
    const Fields secondLocal = With(kLocal, [](Fields& f) { f.name = "Second"; });
    struct Row {
        const char* name;
        std::vector<Fields> stored;
        std::vector<Fields> current;
        std::vector<Fields> expectedFile;
    };
    // Each row gives the stored list, the scanned list, and the file contents expected in file
    // order after the write.
    const Row rows[] = {
        {"only stored", {kLocal, kRemote}, {}, {kLocal, kRemote}},
        {"a known MAC takes name, device password, priority and standby",
         {kRemote, kLocal},
         {scannedLocal},
         {kRemote, mergedLocal}},
        {"an unknown MAC adds a record with site null in front", {kLocal}, {scannedNew}, {addedNew, kLocal}},
        {"a scanned null name and password are stored as null", {kLocal}, {unnamedLocal}, {unnamedLocal}},
        {"only the first record with the MAC takes the values",
         {kLocal, secondLocal},
         {scannedLocal},
         {mergedLocal, secondLocal}},
        {"unknown MACs go in front one after the other",
         {kRemote},
         {scannedOther, scannedNew},
         {addedNew, addedOther, kRemote}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder per row, so no row reads a file left by an earlier one.
        TempDir dir;
        const std::string path = dir.File("plc.data");
        const DeviceList stored = MakeList(row.stored);
        const DeviceList current = MakeList(row.current);
        // The stored head is captured to check that the write neither relinks nor replaces the
        // caller's list.
        const TESSO_DEVICE* storedHead = stored.get();
        ASSERT_EQ(WriteFileDeviceInfoAll(stored.get(), current.get(), path.c_str()), 1);
        EXPECT_EQ(ReadBack(path), row.expectedFile);
        // The caller's list keeps its head: added records live in the file only.
        EXPECT_EQ(stored.get(), storedHead);
        EXPECT_EQ(FieldsOf(current.get()), row.current);
    }
}

// Passing one list as both stored and current merges each record with itself, so the file and the
// list match the input with no added records.
TEST(DeviceFile, ListMergedWithItselfIsWrittenAsItIs) {
    TempDir dir;
    const std::string path = dir.File("plc.data");
    const std::vector<Fields> records{kLocal, kRemote};
    const DeviceList list = MakeList(records);
    ASSERT_EQ(WriteFileDeviceInfoAll(list.get(), list.get(), path.c_str()), 1);
    EXPECT_EQ(ReadBack(path), records);
    EXPECT_EQ(FieldsOf(list.get()), records);
}

TEST(DeviceFile, WriteWithoutAnyListWritesNothing) {
    TempDir dir;
    const std::string path = dir.File("plc.data");
    // Both lists null gives 0 from both write functions and no file at all.
    EXPECT_EQ(WriteFileDeviceInfoAll(nullptr, nullptr, path.c_str()), 0);
    EXPECT_EQ(KaplcWriteFileDeviceInfoAll(nullptr, nullptr, path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    const DeviceList list = MakeList({kLocal});
    // A null path also gives 0 even when a list is present.
    EXPECT_EQ(WriteFileDeviceInfoAll(list.get(), nullptr, nullptr), 0);
}

// The file below holds, in file order: the local adapter with a name and
// passwords, then a remote adapter with nothing typed.
TEST(DeviceFile, ReadCompletesScannedRecordsFromTheFile) {
    const std::string file =
        "LOC\n"                  // site
        "Kitchen\n"              // node name
        "00:B0:52:00:00:01\n"    // MAC
        "null\n"                 // host MAC
        "KRLN603\n"              // chip
        "1.2.3\n"                // firmware
        "ABCD-EFGH-IJKL-MNOP\n"  // device password
        "HomeNetwork\n"          // network password
        "1\n"                    // standby
        "3\n"                    // priority
        "\n"
        "REM\n"
        "null\n"
        "00:B0:52:00:00:02\n"
        "null\n"
        "QCA7420\n"
        "3.4\n"
        "null\n"
        "null\n"
        "1\n"   // standby
        "0\n"   // priority
        "\n";
    // The scan of the local adapter: texts the user types are "null", firmware differs from the
    // file, standby and priority are fresh values.
    const Fields scannedLocal{"LOC", "null", "00:B0:52:00:00:01", "00:11:22:33:44:55", "KRLN603", "1.2.4",
                              "null", "null", 0, 1};
    // The scanned remote has texts the user typed; the file's record for its MAC holds "null" for
    // them.
    const Fields scannedRemote{"REM", "Typed", "00:B0:52:00:00:02", "null", "QCA7420", "3.4", "WXYZ-WXYZ-WXYZ-WXYZ",
                               "Net12345", 0, 1};
    // The local adapter as the file completes it.
    const Fields completedLocal = With(scannedLocal, [](Fields& f) {
        f.name = "Kitchen";
        f.devicePassword = "ABCD-EFGH-IJKL-MNOP";
        f.networkPassword = "HomeNetwork";
        f.standby = 1;
        f.priority = 3;
    });
    struct Row {
        const char* name;
        std::string file;
        std::vector<Fields> current;
        std::vector<Fields> expected;
    };
    // Each row gives the file text, the scanned list, and that list as expected after reading.
    const Row rows[] = {
        {"stored name and passwords replace the scanned ones",
         file,
         {scannedLocal},
         {completedLocal}},
        {"stored null texts do not replace, priority and standby always do",
         file,
         {scannedRemote},
         {With(scannedRemote,
               [](Fields& f) {
                   // Standby 1 and priority 0 come from the file's remote record, even though its
                   // texts were all "null".
                   f.standby = 1;
                   f.priority = 0;
               })}},
        {"a record whose firmware is null is not completed",
         file,
         {With(scannedLocal, [](Fields& f) { f.firmware = "null"; })},
         {With(scannedLocal, [](Fields& f) { f.firmware = "null"; })}},
        {"a record whose firmware could not be read is completed",
         file,
         {With(scannedLocal, [](Fields& f) { f.firmware = ""; })},
         {With(completedLocal, [](Fields& f) { f.firmware = ""; })}},
        {"a MAC the file does not hold stays as scanned",
         file,
         {With(scannedLocal, [](Fields& f) { f.mac = "00:B0:52:00:00:09"; })},
         {With(scannedLocal, [](Fields& f) { f.mac = "00:B0:52:00:00:09"; })}},
        {"of two stored records with the MAC the earlier in the file is taken last",
         file + "LOC\nLater\n00:B0:52:00:00:01\nnull\nKRLN603\n1.2.3\nnull\nnull\n0\n2\n\n",
         {scannedLocal},
         {completedLocal}},
    };
    // Each row is read twice: once with a place for the stored list, once without, and both must
    // complete the scanned list alike.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.File("plc.data");
        WriteText(path, row.file);
        const DeviceList current = MakeList(row.current);
        TESSO_DEVICE* stored = nullptr;
        ASSERT_EQ(KaplcReadFileDeviceInfoAll(path.c_str(), current.get(), &stored), 1);
        // The stored list is only freed here; the test checks the scanned list.
        const DeviceList owner(stored);
        EXPECT_EQ(FieldsOf(current.get()), row.expected);
        // Without a place for the stored list, the completion is the same.
        const DeviceList again = MakeList(row.current);
        EXPECT_EQ(ReadFileDeviceInfoAll(path.c_str(), again.get(), nullptr), 1);
        EXPECT_EQ(FieldsOf(again.get()), row.expected);
    }
}

// The current list may be the very list that receives the file's records, as
// the pages call it.
TEST(DeviceFile, ReadIntoTheCurrentListsOwnPlace) {
    TempDir dir;
    const std::string path = dir.File("plc.data");
    // All ten words on one line: the reader splits words on any whitespace, not on line ends.
    WriteText(path, "LOC Kitchen 00:B0:52:00:00:01 null KRLN603 1.2.3 null null 1 3\n");
    TESSO_DEVICE* current = MakeRecord({"LOC", "null", "00:B0:52:00:00:01", "null", "KRLN", "1.0.0", "null", "null", 0, 1});
    TESSO_DEVICE* scanned = current;
    // The scanned list is passed both as the list to complete and as the place for the file's
    // records; it is completed first and current then points at a new list, so both lists must be
    // freed.
    ASSERT_EQ(ReadFileDeviceInfoAll(path.c_str(), current, &current), 1);
    EXPECT_EQ(std::string(scanned->szName), "Kitchen");
    EXPECT_NE(current, scanned);
    EXPECT_EQ(FieldsOf(current),
              (std::vector<Fields>{{"LOC", "Kitchen", "00:B0:52:00:00:01", "null", "KRLN603", "1.2.3", "null", "null", 1, 3}}));
    DeleteList(current);
    DeleteList(scanned);
}

// Files cut short, edited by hand or damaged: the reader takes ten words to a
// record and never lets one record's words run into the next.
TEST(DeviceFile, ReadTakesWholeRecordsFromDamagedFiles) {
    // Longer than every text field, to show a long word is cut rather than split into two words.
    const std::string longWord(150, 'n');
    const std::string record2 = "REM Attic 00:B0:52:00:00:02 null QCA7420 3.4 null null 0 2\n";
    const Fields attic{"REM", "Attic", "00:B0:52:00:00:02", "null", "QCA7420", "3.4", "null", "null", 0, 2};
    struct Row {
        const char* name;
        std::string file;
        int expectedResult;
        std::vector<Fields> expectedFileOrder;
    };
    // Each row gives the file text, the result the read must return, and the records expected in
    // file order.
    const Row rows[] = {
        {"a cut record at the end is ignored", record2 + "LOC Kitchen 00:B0:52:00:00:01 null", 1, {attic}},
        {"nine words are no record", "LOC Kitchen 00:B0:52:00:00:01 null KRLN603 1.2.3 null null 1\n", 0, {}},
        {"an empty file", "", 0, {}},
        {"only blank lines", "\n\n \t\n", 0, {}},
        {"numbers that are not decimal keep a fresh record's values",
         "LOC Kitchen 00:B0:52:00:00:01 null KRLN603 1.2.3 null null 0x1 3rd\n" + record2,
         1,
         {{"LOC", "Kitchen", "00:B0:52:00:00:01", "null", "KRLN603", "1.2.3", "null", "null", 0, 1}, attic}},
        {"numbers beyond the int range keep a fresh record's values",
         "LOC Kitchen 00:B0:52:00:00:01 null KRLN603 1.2.3 null null 2147483648 -2147483649\n" + record2,
         1,
         {{"LOC", "Kitchen", "00:B0:52:00:00:01", "null", "KRLN603", "1.2.3", "null", "null", 0, 1}, attic}},
        {"a word of 150 characters is one word, cut to its field",
         "LOC " + longWord + " 00:B0:52:00:00:01 null KRLN603 " + longWord + " null null 1 3\n" + record2,
         1,
         {{"LOC", std::string(10, 'n'), "00:B0:52:00:00:01", "null", "KRLN603", std::string(79, 'n'), "null", "null", 1,
           3},
          attic}},
        {"texts longer than their field are cut",
         "LOCAL name_longer_than_ten 00:B0:52:00:00:01:extra host_mac_longer_than_20 KRLN6030 fw "
         "password_longer_than_20 n 1 3\n",
         1,
         {{"LOCA", "name_longe", "00:B0:52:00:00:01:e", "host_mac_longer_tha", "KRLN603", "fw",
           "password_longer_tha", "n", 1, 3}}},
        {"the empty-text word reads as an empty text",
         "REM null 00:B0:52:00:00:02 null QCA7420 " + kEmptyWord + " null null 0 2\n",
         1,
         {{"REM", "null", "00:B0:52:00:00:02", "null", "QCA7420", "", "null", "null", 0, 2}}},
        {"the empty-text word with more after it is an ordinary word",
         "REM null 00:B0:52:00:00:02 null QCA7420 " + kEmptyWord + "x null null 0 2\n",
         1,
         {{"REM", "null", "00:B0:52:00:00:02", "null", "QCA7420", kEmptyWord.substr(0, 79), "null", "null", 0, 2}}},
        {"line ends of another system", "REM\r\nAttic\r\n00:B0:52:00:00:02\r\nnull\r\nQCA7420\r\n3.4\r\nnull\r\nnull\r\n0\r\n2\r\n\r\n", 1, {attic}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.File("plc.data");
        WriteText(path, row.file);
        // A non-null record stands in the out place so that a result of 0 can be checked to leave
        // it untouched.
        TESSO_DEVICE* const before = MakeRecord(kLocal);
        TESSO_DEVICE* stored = before;
        ASSERT_EQ(ReadFileDeviceInfoAll(path.c_str(), nullptr, &stored), row.expectedResult);
        if (row.expectedResult == 0) {
            EXPECT_EQ(stored, before);  // left as it was
        } else {
            // On success the out pointer holds a new list, reversed here into file order; before
            // is not part of it and is freed separately.
            EXPECT_EQ(Reversed(FieldsOf(stored)), row.expectedFileOrder);
            DeleteList(stored);
        }
        // before is freed in every row, since the read never takes ownership of it.
        DeleteList(before);
    }
}

TEST(DeviceFile, ReadOfAMissingFileLeavesEverythingAlone) {
    TempDir dir;
    const DeviceList current = MakeList({kLocal});
    TESSO_DEVICE* stored = nullptr;
    // A missing file, a folder and a null path each give 0; stored stays null and the scanned list
    // keeps its values.
    EXPECT_EQ(ReadFileDeviceInfoAll(dir.File("plc.data").c_str(), current.get(), &stored), 0);
    EXPECT_EQ(KaplcReadFileDeviceInfoAll(dir.Path().c_str(), current.get(), &stored), 0);  // a folder
    EXPECT_EQ(ReadFileDeviceInfoAll(nullptr, current.get(), &stored), 0);
    EXPECT_EQ(stored, nullptr);
    EXPECT_EQ(FieldsOf(current.get()), std::vector<Fields>{kLocal});
}

// The file holds passwords: only its owner may read it, whatever was there
// before, and the folders made for it are the owner's too.
TEST(DeviceFile, WriteMakesTheFileAndItsFoldersPrivate) {
    TempDir dir;
    const DeviceList list = MakeList({kLocal});

    // Neither folder on this path exists yet, so the write must create both.
    const std::string nested = dir.File("data/tesso-utility/plc.data");
    ASSERT_EQ(WriteFileDeviceInfoAll(nullptr, list.get(), nested.c_str()), 1);
    EXPECT_EQ(ModeOf(nested), 0600u);
    EXPECT_EQ(ModeOf(dir.File("data/tesso-utility")), 0700u);
    EXPECT_EQ(ModeOf(dir.File("data")), 0700u);

    const std::string open = dir.File("plc.data");
    // An existing file open to others must come out 0600 after the write, not keep its old mode.
    WriteText(open, "old");
    ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
    ASSERT_EQ(WriteFileDeviceInfoAll(list.get(), nullptr, open.c_str()), 1);
    EXPECT_EQ(ModeOf(open), 0600u);
    EXPECT_EQ(ReadBack(open), std::vector<Fields>{kLocal});
    // Only the folder and the file remain, so the write leaves no extra file beside its target.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"data", "plc.data"}));
}

namespace {

// Lets files of this process grow to at most limitOctets, as a full disk
// would, for the life of the object.
class FileSizeLimit {
public:
    // Saves the old limit, then ignores SIGXFSZ so that going past the limit makes the write fail
    // with an error instead of ending the process; only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t limitOctets) {
        ::getrlimit(RLIMIT_FSIZE, &m_Previous);
        m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Previous;
        limit.rlim_cur = limitOctets;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and then the old signal handler, the reverse of the constructor's order.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_Previous);
        std::signal(SIGXFSZ, m_PreviousHandler);
    }
    // Copying is deleted so the saved state is restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Previous{};
    void (*m_PreviousHandler)(int) = nullptr;
};

}  // namespace

// A write that fails leaves the old file whole and no half-written file
// beside it. (We run as root, so a read-only folder would not stop us.)
TEST(DeviceFile, FailedWriteKeepsTheOldFile) {
    const std::string oldFile =
        "LOC Kitchen 00:B0:52:00:00:01 null KRLN603 1.2.3 ABCD-EFGH-IJKL-MNOP HomeNetwork 1 3\n";
    struct Row {
        const char* name;
        std::string target;  // inside the temporary folder
        bool diskFull;
    };
    // Each row makes the write fail in its own way: the file size limit is reached, a folder in
    // the path is a plain file, or the target is a folder.
    const Row rows[] = {
        {"the disk fills up", "plc.data", true},
        {"the path's folder is a file", "plc.data/plc.data", false},
        {"the path is a folder", "folder", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        WriteText(dir.File("plc.data"), oldFile);
        std::filesystem::create_directory(dir.File("folder"));
        // The folder listing is taken before the write, so any file left behind by the failed
        // write shows up.
        const std::vector<std::string> entries = Entries(dir.Path());
        // Several records, well beyond the room the full disk leaves.
        const DeviceList list = MakeList({kLocal, kRemote, kLocal, kRemote});
        const std::string path = dir.File(row.target);
        int result = -1;
        {
            // The limit exists only in this block, so the checks below read files with the normal
            // limit back in place; with no disk-full row the pointer stays null.
            std::unique_ptr<FileSizeLimit> limit(row.diskFull ? new FileSizeLimit(64) : nullptr);
            result = WriteFileDeviceInfoAll(nullptr, list.get(), path.c_str());
        }
        EXPECT_EQ(result, 0);
        // The old file must keep its exact text and the folder must still be a folder.
        EXPECT_EQ(ReadFile(dir.File("plc.data")), oldFile);
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
        EXPECT_EQ(Entries(dir.Path()), entries);
    }
}

TEST(DeviceFile, FileLivesInTheUsersDataFolder) {
    struct Row {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const Row rows[] = {
        {"data folder set", "/srv/data", "/home/ann", "/srv/data/tesso-utility/plc.data"},
        {"data folder empty", "", "/home/ann", "/home/ann/.local/share/tesso-utility/plc.data"},
        {"data folder not set", nullptr, "/home/ann", "/home/ann/.local/share/tesso-utility/plc.data"},
        {"relative data folder is ignored", "data", "/home/ann", "/home/ann/.local/share/tesso-utility/plc.data"},
        {"no home", nullptr, nullptr, ""},
        {"relative home", nullptr, "ann", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The data folder is used when set and absolute; an empty, unset or relative one falls
        // back to home plus ".local/share"; with no home or a relative one the result is an empty
        // string.
        EXPECT_EQ(DeviceFilePath(row.xdgDataHome, row.home), row.expected);
    }
}
