// What the tests of the network views and the information panes share: the
// recording host with the strings only these pages load and a record of the
// pictures, tips, timers and charts they ask for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "page_test_support.h"

namespace viewtest {

// Adds to the recording host what the network view pages and information panes ask for. Each
// request is kept in a map by control id, so a test reads the latest value back.
class TViewHost : public pagetest::TRecordingHost {
public:
    // Only the strings these pages load are added here. Any other id falls back to
    // TRecordingHost's English table, which gives an empty string for an unknown id.
    std::string LoadString(int stringId) override {
        static const std::map<int, std::string> strings = {
            {261, "Central coordinator MAC"}, {265, "Transmit Rate(Mbps)"}, {266, "Receive Rate(Mbps)"},
            {267, "Device Information"},      {268, "Node Name"},           {270, "Transmit"},
            {271, "Receive"},                 {272, "Mbps"},                {290, "Info"},
        };
        const auto found = strings.find(stringId);
        return found != strings.end() ? found->second : TRecordingHost::LoadString(stringId);
    }
    void ShowControl(int controlId, bool isVisible) override { visible[controlId] = isVisible; }
    // All three picture setters write the same map, so a later call replaces an earlier one. A
    // bitmap id is stored as its decimal text, a file by its name, and button images as the normal
    // and hover ids joined by a slash.
    void SetPicture(int controlId, int bitmapId) override { pictures[controlId] = std::to_string(bitmapId); }
    void SetPictureFile(int controlId, const std::string& fileName) override { pictures[controlId] = fileName; }
    void SetButtonImages(int controlId, int normalBitmapId, int hoverBitmapId) override {
        pictures[controlId] = std::to_string(normalBitmapId) + "/" + std::to_string(hoverBitmapId);
    }
    void SetToolTip(int controlId, const std::string& markup) override { tips[controlId] = markup; }
    // Redraws go into the shared event list, so their order against messages and cursor changes
    // can be checked.
    void RedrawPage() override { events.push_back("redraw"); }
    void RedrawArea(int left, int top, int right, int bottom) override {
        events.push_back("redraw " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) +
                         " " + std::to_string(bottom));
    }
    // timers holds only running timers with their interval; stopping a timer removes its entry.
    void StartTimer(int timerId, int intervalMs) override { timers[timerId] = intervalMs; }
    void StopTimer(int timerId) override { timers.erase(timerId); }
    void DrawChart(int controlId, int backgroundId, unsigned colour, int widthPixels,
                   const std::vector<ChartPoint>& points) override {
        // Every chart the pages draw must use this one background, colour and line width. A
        // mismatch fails the current test at the call, and only the points are kept.
        EXPECT_EQ(backgroundId, 191);
        EXPECT_EQ(colour, 0x00FF00u);
        EXPECT_EQ(widthPixels, 3);
        charts[controlId] = points;
    }
    void SetDialogTitle(const std::string& text) override { title = text; }
    bool IsOperationRunning() override { return isOperationRunning; }
    void RunInformationDialog(int templateId, int slot) override {
        events.push_back("dialog " + std::to_string(templateId) + " " + std::to_string(slot));
    }

    // True unless a control was hidden (or never shown when hidden first).
    bool IsVisible(int controlId) const {
        const auto found = visible.find(controlId);
        return found == visible.end() || found->second;
    }

    std::map<int, bool> visible;
    std::map<int, std::string> pictures;
    std::map<int, std::string> tips;
    std::map<int, int> timers;
    std::map<int, std::vector<ChartPoint>> charts;
    std::string title;
    // A test sets this to make the pages see an operation under way.
    bool isOperationRunning = false;
};

}  // namespace viewtest
