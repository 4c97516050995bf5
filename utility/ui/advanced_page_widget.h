// The advanced page's widgets (template 133): they show what CPageAdvanced
// asks for and call its handlers. The two Save buttons and Refresh reach
// the adapters and run on the worker thread; row clicks, the priority box
// and the radio buttons run on the window's thread.
#pragma once

#include "advanced_page.h"
#include "pages.h"

namespace tesso::ui {

class AdvancedPage : public TemplatePage {
    Q_OBJECT

public:
    AdvancedPage(OperationRunner& operations, QWidget* parent);

    // Opening, and the navigation's work: CPageAdvanced::OnInitDialog.
    void RunOpening() override;
    void RunWork(PageWork work) override;

    const CPageAdvanced& Logic() const { return m_Logic; }

private:
    CPageAdvanced m_Logic;
};

}  // namespace tesso::ui
