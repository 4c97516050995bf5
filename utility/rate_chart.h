// The right information pane's rate charts: the full scale by chip, the
// scale labels, the histories of the last samples and the points of the line
// drawn over the grid bitmap (214 x 143 pixels; 140 pixels stand for the
// full scale, one sample every 10 pixels).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "page_host.h"

namespace tesso {

// Full scale in Mbit/s of a chip identifier, compared as a whole text: 1200
// for QCA7500 and UNKNOWN, 1000 for KRLN603 and KRLN, 1800 for KRLN605 and
// KRLN321, 400 for any other.
int FullScale(std::string_view chip);

// The five scale labels, top to bottom: S, S / 4 * 3, (S / 4) * 2, S / 4
// (quarter taken first) and "0".
std::array<std::string, 5> ScaleLabels(int fullScale);

inline constexpr int kChartHeightPixels = 140;
inline constexpr int kSampleStepPixels = 10;

// Pixel row of value v: 140 - (v * 140) / S, the product taken first (wide,
// so no rate overflows it). A value above S lies above the chart, which
// clips it.
int ChartY(int value, int fullScale);

using TChartPoint = IPageHost::ChartPoint;

// The transmit and receive histories of one pane. A tick stores a sample
// (Store), draws (Points) and then advances (Advance): samples go to index
// 0 to 21; from the 22nd on each is stored at 21 and both histories move one
// place to the front, so the newest stands at 20 and the oldest is dropped.
class TRateHistory {
public:
    static constexpr int kCapacity = 25;
    static constexpr int kLastIndex = 21;

    void Clear() { *this = TRateHistory(); }
    void Store(int txRate, int rxRate);
    void Advance();

    // The polyline of the transmit (isTransmit) or receive history with full
    // scale S. Not full: from (0, 140) to every sample 0 to n at x = 10 (i +
    // 1). Full: from (0, y of sample 0) to samples 1 to n at x = 10 i.
    std::vector<TChartPoint> Points(bool isTransmit, int fullScale) const;

    int SampleIndex() const { return m_Index; }
    bool IsFull() const { return m_IsFull; }
    int Transmit(int index) const { return m_Transmit[static_cast<std::size_t>(index)]; }
    int Receive(int index) const { return m_Receive[static_cast<std::size_t>(index)]; }

private:
    std::array<int, kCapacity> m_Transmit{};
    std::array<int, kCapacity> m_Receive{};
    int m_Index = 0;
    bool m_IsFull = false;
};

}  // namespace tesso
