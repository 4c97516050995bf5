// The two network views' widgets (templates 130 and 131): they show what
// CPageNetworkIconUI and CPageNetworkListUI ask for and call their
// handlers. Everything that scans or reads rates runs on the worker
// thread; the pointer's moves over the selector run on the window's
// thread.
#pragma once

#include "network_icon_view.h"
#include "network_list_view.h"
#include "pages.h"

namespace tesso::ui {

class IconViewPage : public TemplatePage {
    Q_OBJECT

public:
    IconViewPage(OperationRunner& operations, QWidget* parent);

    // Opening: CPageNetworkIconUI::OnInitDialog. The navigation's work: its
    // Refresh, as the button or with a scan first.
    void RunOpening() override;
    void RunWork(PageWork work) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A click on the selector label labelId runs handler on the worker.
    void OnLabelClick(int labelId, std::function<void()> handler);

    CPageNetworkIconUI m_Logic;
    std::map<QObject*, std::function<void()>> m_LabelClickHandlers;
};

class ListViewPage : public TemplatePage {
    Q_OBJECT

public:
    ListViewPage(OperationRunner& operations, QWidget* parent);

    // Opening: CPageNetworkListUI::OnInitDialog. The navigation's work: the
    // device box filled from the current list.
    void RunOpening() override;
    void RunWork(PageWork work) override;

private:
    CPageNetworkListUI m_Logic;
};

}  // namespace tesso::ui
