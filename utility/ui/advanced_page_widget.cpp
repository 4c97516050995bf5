/*
 * Connects the advanced page's template controls to CPageAdvanced. Save and refresh clicks go
 * through OnClickOnWorker; the radios, the priority box and the list rows use plain handlers. Both
 * the page's opening and the navigation's reopen work rerun OnInitDialog.
 */
#include "advanced_page_widget.h"

#include <QComboBox>

#include "dialog_builder.h"

namespace tesso::ui {

AdvancedPage::AdvancedPage(OperationRunner& operations, QWidget* parent)
    : TemplatePage(PageId::Advanced, kAdvancedTemplate, operations, parent), m_Logic(m_Host) {
    using Page = CPageAdvanced;
    OnClickOnWorker(Page::kSavePriorityButton, [this] { m_Logic.OnBnClickedButtonSavePriority(); });
    OnClickOnWorker(Page::kSaveStandbyButton, [this] { m_Logic.OnBnClickedButtonSaveStandby(); });
    OnClickOnWorker(Page::kRefreshButton, [this] { m_Logic.OnBnClickedButtonRefresh(); });
    OnClick(Page::kStandbyOnRadio, [this] { m_Logic.OnBnClickedRadioOn(); });
    OnClick(Page::kStandbyOffRadio, [this] { m_Logic.OnBnClickedRadioOff(); });
    // activated: the user's choice only, never the page's own selection.
    connect(FindControl<QComboBox>(this, Page::kPriorityBox), &QComboBox::activated, this,
            [this] { m_Logic.OnCbnSelchangeComboPriority(); });
    WireListClicks(Page::kDeviceList, [this](int row) { m_Logic.OnClickListDevicePriority(row); });
}

void AdvancedPage::RunOpening() {
    m_Logic.OnInitDialog();
}

// Only ReopenAdvanced is handled here; every other work item goes to the base page's RunWork.
void AdvancedPage::RunWork(PageWork work) {
    if (work == PageWork::ReopenAdvanced)
        m_Logic.OnInitDialog();
    else
        Page::RunWork(work);
}

}  // namespace tesso::ui
