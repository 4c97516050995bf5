#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "n2/log.h"

// Records, lists and texts handed to C callers. They come from calloc and
// malloc and go back with free (through the matching Free_ or free function
// of the interface), every record starts zeroed, and running out of memory
// ends the process, as everywhere in the library.

struct TFreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

// count zeroed records in one block, owned until released; null for 0.
template <typename Record>
std::unique_ptr<Record[], TFreeDeleter> AllocateRecords(size_t count) {
    if (count == 0)
        return nullptr;
    void* block = std::calloc(count, sizeof(Record));
    if (block == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    return std::unique_ptr<Record[], TFreeDeleter>(static_cast<Record*>(block));
}

// One zeroed record; the caller owns it.
template <typename Record>
Record* AllocateRecord() {
    return AllocateRecords<Record>(1).release();
}

// A NUL-terminated copy of lengthOctets bytes of text (which need not end in
// a NUL and may hold one); the caller frees it.
inline char* CopyCText(const void* text, size_t lengthOctets) {
    char* copy = static_cast<char*>(std::malloc(lengthOctets + 1));
    if (copy == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    if (lengthOctets != 0)
        std::memcpy(copy, text, lengthOctets);
    copy[lengthOctets] = '\0';
    return copy;
}

// Copies text into a fixed-size C field: as much as fits before the
// terminator, which is always written. A null text leaves the field empty.
template <size_t N>
void CopyTextToField(char (&field)[N], const char* text) {
    static_assert(N > 0, "a text field holds at least its terminator");
    const size_t length = text == nullptr ? 0 : strnlen(text, N - 1);
    if (length != 0)
        std::memcpy(field, text, length);
    field[length] = '\0';
}

// Frees each record of a list linked through next.
template <typename Record>
void FreeRecordList(Record* head) {
    while (head != nullptr) {
        Record* next = head->next;
        std::free(head);
        head = next;
    }
}

// Frees a list linked through next and clears the head.
template <typename Record>
void FreeLinkedRecords(Record*& head) {
    FreeRecordList(head);
    head = nullptr;
}

// A list linked through next, built in the order the records arrive. Until
// it is released it owns its records and frees them with FreeList, so a
// builder that gives up half way leaves nothing behind.
template <typename Record, void (*FreeList)(Record*) = FreeRecordList<Record>>
class TLinkedRecords {
public:
    TLinkedRecords() = default;
    ~TLinkedRecords() { FreeList(m_Head); }
    TLinkedRecords(const TLinkedRecords&) = delete;
    TLinkedRecords& operator=(const TLinkedRecords&) = delete;

    // A new zeroed record at the end of the list.
    Record& Append() { return Adopt(AllocateRecord<Record>()); }

    // Takes record (not null) to the end of the list.
    Record& Adopt(Record* record) {
        record->next = nullptr;
        *m_Tail = record;
        m_Tail = &record->next;
        return *record;
    }

    Record* Head() const { return m_Head; }

    // Hands the list over to the caller.
    Record* Release() {
        Record* head = m_Head;
        m_Head = nullptr;
        m_Tail = &m_Head;
        return head;
    }

private:
    Record* m_Head = nullptr;
    Record** m_Tail = &m_Head;
};
