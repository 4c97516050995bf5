/*
 * Tests the C record helpers: text copied into fixed fields is cut to fit and always terminated,
 * raw byte copies end after their given length, and linked record lists keep append order, hand
 * the chain to the caller on Release and free whatever they still hold when they go out of scope.
 */
#include "c_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(CRecordsTest, TextFieldsTakeWhatFitsAndAlwaysEnd) {
    struct TRow {
        const char* name;
        const char* text;
        std::string expected;
    };
    const TRow rows[] = {
        {"short", "abc", "abc"},
        {"exactly the room before the terminator", "abcdefg", "abcdefg"},
        {"one too long", "abcdefgh", "abcdefg"},
        {"far too long", "abcdefghijklmnopqrstuvwxyz", "abcdefg"},
        {"empty", "", ""},
        {"null", nullptr, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // behind follows field directly and is filled with 'X', so any byte written past field
        // shows up as a changed behind.
        struct {
            char field[8];
            char behind;
        } record;
        std::memset(&record, 'X', sizeof record);
        // Eight bytes leave room for seven characters and the terminator: "abcdefgh" becomes
        // "abcdefg".
        CopyTextToField(record.field, row.text);
        EXPECT_EQ(std::string(record.field), row.expected);
        EXPECT_EQ(record.behind, 'X');  // nothing written past the field
    }
}

TEST(CRecordsTest, CTextCopiesEndAfterTheirLength) {
    const unsigned char bytes[] = {'a', 'b', 0x00, 'c', 'd'};  // not terminated, a NUL inside
    // Four bytes are copied and a NUL is added, so the inner NUL stays and 'd' is left out:
    // "ab\0c\0".
    char* copy = CopyCText(bytes, 4);
    EXPECT_EQ(std::memcmp(copy, "ab\0c\0", 5), 0);
    std::free(copy);
    // Even null with length 0 yields an empty string that must be freed.
    copy = CopyCText(nullptr, 0);
    EXPECT_STREQ(copy, "");
    std::free(copy);
}

struct TNode {
    TNode* next;
    int value;
};

int g_FreedLists = 0;

// Counting the calls shows that the list's own free function runs once when the list is destroyed.
void CountAndFree(TNode* head) {
    ++g_FreedLists;
    FreeRecordList(head);
}

TEST(CRecordsTest, ListsKeepTheirOrderAndFreeWhatTheyStillOwn) {
    TNode* released = nullptr;
    {
        TLinkedRecords<TNode> list;
        list.Append().value = 1;
        TNode* adopted = AllocateRecord<TNode>();
        adopted->next = adopted;  // whatever it pointed at is cut
        adopted->value = 2;
        list.Adopt(adopted);
        list.Append().value = 3;
        // Release gives the whole chain to the caller and leaves the list empty.
        released = list.Release();
        EXPECT_EQ(list.Head(), nullptr);
        list.Append().value = 4;  // a list released can be built again; freed at its end
    }
    std::string order;
    for (const TNode* node = released; node != nullptr; node = node->next)
        order += std::to_string(node->value);
    EXPECT_EQ(order, "123");
    // Takes the pointer by reference and sets it to null after freeing.
    FreeLinkedRecords(released);
    EXPECT_EQ(released, nullptr);

    g_FreedLists = 0;
    {
        TLinkedRecords<TNode, CountAndFree> list;
        list.Append();
    }
    EXPECT_EQ(g_FreedLists, 1);
}

}  // namespace
