/*
 * Maps a chip identifier to a chart's full scale, turns that scale into axis labels and rates into
 * pixel rows, and keeps the sample histories of one pane. Each tick a caller runs Store, then
 * Points, then Advance: Store writes at the current index, and Advance either moves the index on
 * or, at index 21, marks the history full.
 */
#include "rate_chart.h"

namespace tesso {

namespace {

struct TScaleRow {
    std::string_view chip;
    int fullScale;
};

constexpr TScaleRow kScales[] = {
    {"QCA7500", 1200}, {"UNKNOWN", 1200}, {"KRLN603", 1000}, {"KRLN", 1000}, {"KRLN605", 1800}, {"KRLN321", 1800},
};
constexpr int kDefaultScale = 400;

}  // namespace

int FullScale(std::string_view chip) {
    // Exact, first-match comparison: "KRLN6" matches no row and takes the 400 default.
    for (const TScaleRow& row : kScales) {
        if (row.chip == chip)
            return row.fullScale;
    }
    return kDefaultScale;
}

std::array<std::string, 5> ScaleLabels(int fullScale) {
    // The quarter is truncated first: 1800 gives 450, so the labels are 1800, 1350, 900, 450, 0.
    const int quarter = fullScale / 4;
    return {std::to_string(fullScale), std::to_string(quarter * 3), std::to_string(quarter * 2),
            std::to_string(quarter), "0"};
}

int ChartY(int value, int fullScale) {
    if (fullScale <= 0)
        return kChartHeightPixels;
    // Example: 600 of a 1200 scale gives 140 - 70 = 70; a rate above full scale gives a negative
    // row.
    return static_cast<int>(kChartHeightPixels - static_cast<long long>(value) * kChartHeightPixels / fullScale);
}

void TRateHistory::Store(int txRate, int rxRate) {
    m_Transmit[static_cast<std::size_t>(m_Index)] = txRate;
    m_Receive[static_cast<std::size_t>(m_Index)] = rxRate;
    // At index 21, the entries 1 to 21 move into 0 to 20, dropping the oldest sample.
    if (m_Index >= kLastIndex) {
        for (int i = 0; i < m_Index; ++i) {
            m_Transmit[static_cast<std::size_t>(i)] = m_Transmit[static_cast<std::size_t>(i + 1)];
            m_Receive[static_cast<std::size_t>(i)] = m_Receive[static_cast<std::size_t>(i + 1)];
        }
    }
}

void TRateHistory::Advance() {
    if (m_Index < kLastIndex)
        ++m_Index;
    else
        m_IsFull = true;
}

std::vector<TChartPoint> TRateHistory::Points(bool isTransmit, int fullScale) const {
    const std::array<int, kCapacity>& samples = isTransmit ? m_Transmit : m_Receive;
    std::vector<TChartPoint> points;
    // Before the history is full, the line starts at the bottom-left corner, so with index 2 the x
    // values are 0, 10, 20 and 30.
    if (!m_IsFull) {
        points.push_back({0, kChartHeightPixels});
        for (int i = 0; i <= m_Index; ++i)
            points.push_back({kSampleStepPixels * (i + 1), ChartY(samples[static_cast<std::size_t>(i)], fullScale)});
    } else {
        // Once full, sample i sits at x = 10 i, from 0 to 210.
        for (int i = 0; i <= m_Index; ++i)
            points.push_back({kSampleStepPixels * i, ChartY(samples[static_cast<std::size_t>(i)], fullScale)});
    }
    return points;
}

}  // namespace tesso
