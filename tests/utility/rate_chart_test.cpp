#include "rate_chart.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace tesso;

namespace {

TEST(FullScaleTest, TakesTheScaleOfTheWholeChipText) {
    struct Row {
        const char* chip;
        int scale;
        std::array<std::string, 5> labels;
    };
    const Row rows[] = {
        {"KRLN605", 1800, {"1800", "1350", "900", "450", "0"}},
        {"KRLN321", 1800, {"1800", "1350", "900", "450", "0"}},
        {"KRLN", 1000, {"1000", "750", "500", "250", "0"}},
        {"KRLN603", 1000, {"1000", "750", "500", "250", "0"}},
        {"QCA7500", 1200, {"1200", "900", "600", "300", "0"}},
        {"UNKNOWN", 1200, {"1200", "900", "600", "300", "0"}},
        {"INT6400", 400, {"400", "300", "200", "100", "0"}},
        {"KRLN60", 400, {"400", "300", "200", "100", "0"}},  // whole texts: no prefix match
        {"", 400, {"400", "300", "200", "100", "0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chip);
        EXPECT_EQ(FullScale(row.chip), row.scale);
        EXPECT_EQ(ScaleLabels(FullScale(row.chip)), row.labels);
    }
    // The quarter is taken first: 1001 / 4 = 250.
    EXPECT_EQ(ScaleLabels(1001), (std::array<std::string, 5>{"1001", "750", "500", "250", "0"}));
}

TEST(ChartYTest, TakesTheProductFirst) {
    struct Row {
        const char* name;
        int value;
        int scale;
        int y;
    };
    const Row rows[] = {
        {"full scale at the top", 400, 400, 0},
        {"zero at the bottom", 0, 400, 140},
        {"half way", 200, 400, 70},
        {"half of 1800", 900, 1800, 70},
        // 1 * 140 / 1800 is 0; 1 / 1800 * 140 would be too, but 13 shows the
        // order: 13 * 140 / 1800 = 1, (13 / 1800) * 140 = 0.
        {"product first", 13, 1800, 139},
        {"above full scale lies above the chart", 800, 400, -140},
        {"a huge rate does not overflow", 2147483647, 400, static_cast<int>(140 - 2147483647LL * 140 / 400)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChartY(row.value, row.scale), row.y);
    }
}

// One tick as the pane runs it: store, draw, advance.
std::vector<TChartPoint> Tick(TRateHistory& history, int tx, int rx, int scale, bool isTransmit = true) {
    history.Store(tx, rx);
    std::vector<TChartPoint> points = history.Points(isTransmit, scale);
    history.Advance();
    return points;
}

TEST(RateHistoryTest, DrawsFromTheBottomLeftUntilFull) {
    TRateHistory history;
    EXPECT_EQ(Tick(history, 400, 0, 400), (std::vector<TChartPoint>{{0, 140}, {10, 0}}));
    EXPECT_EQ(Tick(history, 200, 0, 400), (std::vector<TChartPoint>{{0, 140}, {10, 0}, {20, 70}}));
    EXPECT_EQ(Tick(history, 0, 100, 400, false), (std::vector<TChartPoint>{{0, 140}, {10, 140}, {20, 140}, {30, 105}}));
    EXPECT_EQ(history.SampleIndex(), 3);
}

TEST(RateHistoryTest, ScrollsAfterTwentyTwoTicks) {
    TRateHistory history;
    // Sample t (1 to 22) is 10 t Mbit/s on a scale of 1400, so y = 140 - t.
    std::vector<TChartPoint> points;
    for (int t = 1; t <= 21; ++t)
        points = Tick(history, 10 * t, 0, 1400);
    ASSERT_EQ(points.size(), 22u);
    EXPECT_EQ(points[1], (TChartPoint{10, 139}));
    EXPECT_EQ(points[21], (TChartPoint{210, 119}));
    EXPECT_FALSE(history.IsFull());
    EXPECT_EQ(history.SampleIndex(), 21);

    // The 22nd sample goes to index 21 and everything moves to the front:
    // sample 1 is gone, the newest stands at 20.
    points = Tick(history, 220, 0, 1400);
    EXPECT_TRUE(history.IsFull());
    EXPECT_EQ(history.Transmit(0), 20);
    EXPECT_EQ(history.Transmit(20), 220);
    for (const TChartPoint& point : points)
        EXPECT_NE(point.y, 139) << "the first sample is still drawn at x " << point.x;

    // Full: from (0, y of the oldest kept sample), 10 pixels per sample.
    points = Tick(history, 230, 0, 1400);
    ASSERT_EQ(points.size(), 22u);
    EXPECT_EQ(points[0], (TChartPoint{0, 137}));
    EXPECT_EQ(points[19], (TChartPoint{190, 118}));
    EXPECT_EQ(points[20], (TChartPoint{200, 117}));
    EXPECT_EQ(history.SampleIndex(), 21);

    // Many more ticks never write past the histories.
    for (int t = 0; t < 100; ++t)
        Tick(history, t, t, 1400);
    EXPECT_EQ(history.Transmit(20), 99);
    EXPECT_EQ(history.Receive(19), 98);
}

}  // namespace
