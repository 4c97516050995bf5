// The configuration page's widgets (template 132): they show what
// CPageConfiguration asks for and call its handlers. Scan, Save and Write
// reach the adapters and run on the worker thread; row clicks, the DAK
// fields and the radio buttons run on the window's thread.
#pragma once

#include "configuration_page.h"
#include "pages.h"

namespace tesso::ui {

class ConfigurationPage : public TemplatePage {
    Q_OBJECT

public:
    ConfigurationPage(OperationRunner& operations, QWidget* parent);

    // Opening: CPageConfiguration::OnInitDialog; the navigation's work:
    // its Scan.
    void RunOpening() override;
    void RunWork(PageWork work) override;

    const CPageConfiguration& Logic() const { return m_Logic; }

private:
    CPageConfiguration m_Logic;
};

}  // namespace tesso::ui
