/*
 * Splits an outgoing body into frame-sized fragments and joins incoming fragments back together.
 * FragmentSizes decides the split, BuildMessageFrames stamps each part with the count nibble,
 * fragment number and FMSN, and TFragmentReassembler keeps one partial body per sender and FMSN
 * until its last fragment arrives, it goes stale or a fragment comes out of order.
 */
#include "fragmentation.h"

namespace plcsim {

std::vector<size_t> FragmentSizes(size_t bodyOctets) {
    if (bodyOctets <= kMaxSingleBodyOctets)
        return {bodyOctets};
    // Too long for one frame but too short to leave a full last fragment: the last takes exactly
    // 41, so 1500 bytes become 1459 and 41.
    if (bodyOctets <= kMaxSingleBodyOctets + kMinLastFragmentOctets)
        return {bodyOctets - kMinLastFragmentOctets, kMinLastFragmentOctets};
    std::vector<size_t> sizes{kMaxSingleBodyOctets};
    size_t remaining = bodyOctets - kMaxSingleBodyOctets;
    while (remaining > kMaxLaterFragmentOctets) {
        // A full fragment here would leave a last one under 41, so this one shrinks instead: 3000
        // bytes give 1492, 1467 and 41, while 3100 give 1492, 1495 and 113.
        if (remaining - kMaxLaterFragmentOctets <= kMinLastFragmentOctets) {
            sizes.push_back(remaining - kMinLastFragmentOctets);
            remaining = kMinLastFragmentOctets;
            break;
        }
        sizes.push_back(kMaxLaterFragmentOctets);
        remaining -= kMaxLaterFragmentOctets;
    }
    sizes.push_back(remaining);
    return sizes;
}

std::vector<TBytes> BuildMessageFrames(TOutboundHeader header, const TBytes& body, uint8_t fmsn) {
    const std::vector<size_t> sizes = FragmentSizes(body.size());
    std::vector<TBytes> frames;
    if (sizes.size() == 1) {
        header.fragmentByte = 0;
        header.fmsn = 0;
        frames.push_back(BuildFrame(header, body));
        return frames;
    }
    const bool withOui = header.withOui;
    // Three fragments give fragment bytes 0x20, 0x21 and 0x22.
    const uint8_t countNibble = static_cast<uint8_t>((sizes.size() - 1) << 4);
    size_t offset = 0;
    for (size_t number = 0; number < sizes.size(); ++number) {
        header.fragmentByte = static_cast<uint8_t>(countNibble | number);
        header.fmsn = fmsn;
        header.withOui = withOui && number == 0;
        const TBytes part(body.begin() + static_cast<std::ptrdiff_t>(offset),
                          body.begin() + static_cast<std::ptrdiff_t>(offset + sizes[number]));
        frames.push_back(BuildFrame(header, part));
        offset += sizes[number];
    }
    return frames;
}

std::optional<TBytes> TFragmentReassembler::Add(const TInboundFrame& fragment, uint64_t nowUs) {
    // Messages whose next fragment never came are forgotten after the time-out.
    std::erase_if(m_Entries, [nowUs](const auto& item) { return nowUs - item.second.updatedUs > kTimeoutUs; });
    const auto key = std::make_pair(fragment.source, fragment.fmsn);
    auto found = m_Entries.find(key);
    if (fragment.FragmentNumber() == 0) {
        // A new first fragment replaces whatever was pending under this FMSN.
        TEntry entry;
        entry.lastNumber = fragment.LastFragmentNumber();
        entry.expectedNext = 1;
        entry.mmtype = fragment.mmtype;
        entry.updatedUs = nowUs;
        entry.body = fragment.body;
        m_Entries[key] = std::move(entry);
        return std::nullopt;
    }
    if (found == m_Entries.end())
        return std::nullopt;
    TEntry& entry = found->second;
    const bool inOrder = fragment.FragmentNumber() == entry.expectedNext &&
                         fragment.LastFragmentNumber() == entry.lastNumber && fragment.mmtype == entry.mmtype;
    // A gap, a repeat, or a changed count or MMTYPE discards the partial message, and its later
    // fragments are then ignored until a new first fragment arrives.
    if (!inOrder || nowUs - entry.updatedUs > kTimeoutUs) {
        m_Entries.erase(found);
        return std::nullopt;
    }
    entry.body.insert(entry.body.end(), fragment.body.begin(), fragment.body.end());
    entry.updatedUs = nowUs;
    ++entry.expectedNext;
    if (fragment.FragmentNumber() != entry.lastNumber)
        return std::nullopt;
    TBytes whole = std::move(entry.body);
    m_Entries.erase(found);
    return whole;
}

}  // namespace plcsim
