#include "advanced_page_widget.h"

#include <QAbstractButton>
#include <QComboBox>

#include "dialog_builder.h"

namespace tesso::ui {

AdvancedPage::AdvancedPage(OperationRunner& operations, QWidget* parent)
    : TemplatePage(PageId::Advanced, kAdvancedTemplate, operations, parent), m_Logic(m_Host) {
    using Page = CPageAdvanced;
    const auto onClick = [this](int id, auto handler) {
        connect(FindControl<QAbstractButton>(this, id), &QAbstractButton::clicked, this, handler);
    };
    onClick(Page::kSavePriorityButton, [this] { RunOnWorker([this] { m_Logic.OnBnClickedButtonSavePriority(); }); });
    onClick(Page::kSaveStandbyButton, [this] { RunOnWorker([this] { m_Logic.OnBnClickedButtonSaveStandby(); }); });
    onClick(Page::kRefreshButton, [this] { RunOnWorker([this] { m_Logic.OnBnClickedButtonRefresh(); }); });
    onClick(Page::kStandbyOnRadio, [this] { m_Logic.OnBnClickedRadioOn(); });
    onClick(Page::kStandbyOffRadio, [this] { m_Logic.OnBnClickedRadioOff(); });
    // activated: the user's choice only, never the page's own selection.
    connect(FindControl<QComboBox>(this, Page::kPriorityBox), &QComboBox::activated, this,
            [this] { m_Logic.OnCbnSelchangeComboPriority(); });
    WireListClicks(Page::kDeviceList, [this](int row) { m_Logic.OnClickListDevicePriority(row); });
}

void AdvancedPage::RunOpening() {
    m_Logic.OnInitDialog();
}

void AdvancedPage::RunWork(PageWork work) {
    if (work == PageWork::ReopenAdvanced)
        m_Logic.OnInitDialog();
    else
        Page::RunWork(work);
}

}  // namespace tesso::ui
