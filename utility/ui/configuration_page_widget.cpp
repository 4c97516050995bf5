/*
 * Wires the configuration page's template controls to CPageConfiguration. Scan, save and write
 * clicks go through OnClickOnWorker; the radios and device list rows use direct handlers, and each
 * of the four DAK fields gets its own change handler. Opening runs OnInitDialog, and the
 * ScanConfiguration work reruns the scan handler.
 */
#include "configuration_page_widget.h"

#include <QLineEdit>

#include "dialog_builder.h"

namespace tesso::ui {

ConfigurationPage::ConfigurationPage(OperationRunner& operations, QWidget* parent)
    : TemplatePage(PageId::Configuration, kConfigurationTemplate, operations, parent), m_Logic(m_Host) {
    using Page = CPageConfiguration;
    OnClickOnWorker(Page::kScanButton, [this] { m_Logic.OnBnClickedButtonScan(); });
    OnClickOnWorker(Page::kSaveButton, [this] { m_Logic.OnBnClickedButtonSaveDak(); });
    OnClickOnWorker(Page::kWriteButton, [this] { m_Logic.OnBnClickedButtonWriteNmk(); });
    OnClick(Page::kThisDeviceRadio, [this] { m_Logic.OnBnClickedRadioThisDevice(); });
    OnClick(Page::kAllDevicesRadio, [this] { m_Logic.OnBnClickedRadioAllDevice(); });
    WireListClicks(Page::kDeviceList, [this](int row) { m_Logic.OnClickListDevice(row); });

    // textEdited: the user's edits only, so that the page's own SetControlText
    // never runs a handler again.
    const struct {
        int id;
        void (CPageConfiguration::*handler)();
    } dakFields[] = {{Page::kDak1Field, &CPageConfiguration::OnChangeEditDak1},
                     {Page::kDak2Field, &CPageConfiguration::OnChangeEditDak2},
                     {Page::kDak3Field, &CPageConfiguration::OnChangeEditDak3},
                     {Page::kDak4Field, &CPageConfiguration::OnEnChangeEditDak4}};
    // Each lambda captures its field's member-function pointer by value, so it calls its own
    // handler on m_Logic.
    for (const auto& field : dakFields) {
        connect(FindControl<QLineEdit>(this, field.id), &QLineEdit::textEdited, this,
                [this, handler = field.handler] { (m_Logic.*handler)(); });
    }
}

void ConfigurationPage::RunOpening() {
    m_Logic.OnInitDialog();
}

// Any other work falls through to the base page's RunWork.
void ConfigurationPage::RunWork(PageWork work) {
    if (work == PageWork::ScanConfiguration)
        m_Logic.OnBnClickedButtonScan();
    else
        Page::RunWork(work);
}

}  // namespace tesso::ui
