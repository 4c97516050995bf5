#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "interface_edge.h"
#include "n2/log.h"
#include "plcmgmt/types.h"

// Storage for the lists and tables that the information commands hand to
// their callers. The records are C structures that the caller returns through
// the Free_ functions, so they come from calloc and go back with free; every
// record starts zeroed. Running out of memory is fatal, as everywhere in the
// library.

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

// Frees a list linked through next and clears the head.
template <typename Record>
void FreeLinkedRecords(Record*& head) {
    while (head != nullptr) {
        Record* next = head->next;
        std::free(head);
        head = next;
    }
}

// A list linked through next, built in the order the records arrive. Until
// it is released it owns its records, so a decoder that gives up on a
// malformed payload leaves nothing behind.
template <typename Record>
class TLinkedRecords {
public:
    TLinkedRecords() = default;
    ~TLinkedRecords() { FreeLinkedRecords(m_Head); }
    TLinkedRecords(const TLinkedRecords&) = delete;
    TLinkedRecords& operator=(const TLinkedRecords&) = delete;

    // A new zeroed record at the end of the list.
    Record& Append() {
        Record* record = AllocateRecords<Record>(1).release();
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

