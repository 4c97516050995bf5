/*
 * Builds the two network view pages from their templates and wires each control to a handler of
 * CPageNetworkIconUI or CPageNetworkListUI, both built over the page's m_Host. Clicks and combo
 * choices go through OnClickOnWorker and RunOnWorker, while pointer moves call the icon logic
 * directly from mouseMoveEvent. Clickable selector labels are kept in m_LabelClickHandlers and
 * recognised in eventFilter. RunOpening and RunWork pass the navigation's requests to the logic,
 * and unknown work to Page::RunWork.
 */
#include "network_view_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

#include "dialog_builder.h"
#include "operation_runner.h"
#include "resources.h"

namespace tesso::ui {

namespace {

// The selected adapter's name colour, RGB(0, 64, 128), on the page's white.
constexpr QRgb kSelectedNameColour = 0x004080;
// The Info button's face colour of the selected adapter.
constexpr QRgb kSelectedInfoFace = 0x9DD1EE;

// A picture control showing bitmapId stretched to the control (the line
// pieces join whatever the distance).
void ShowStretched(QWidget* page, int controlId, int bitmapId) {
    auto* picture = FindControl<QLabel>(page, controlId);
    picture->setScaledContents(true);
    picture->setPixmap(Resources::Instance().Picture(bitmapId));
}

}  // namespace

IconViewPage::IconViewPage(OperationRunner& operations, QWidget* parent)
    : TemplatePage(PageId::IconView, kIconViewTemplate, operations, parent), m_Logic(m_Host) {
    using View = CPageNetworkIconUI;
    // The pointer's moves reach the page also over its controls: a control
    // that tracks the pointer passes the moves it does not use on to the
    // page, one that does not track drops them.
    setMouseTracking(true);
    // Only direct children are switched on; a control nested inside another child keeps its own
    // tracking.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setMouseTracking(true);
    for (const int row : View::kRowBackgrounds)
        ShowStretched(this, row, kSelectorRowBackground);
    for (const int piece : View::kBusPieces)
        ShowStretched(this, piece, kHorizontalLinePicture);
    for (const int piece : View::kSlotPieces)
        ShowStretched(this, piece, kVerticalLinePicture);
    // Each slot starts with the empty remote picture until the logic sets another.
    for (const int picture : View::kSlotPictures)
        m_Host.SetPicture(picture, kEmptyRemotePicture);
    // Names sit over the pictures of the upper row, under those of the lower.
    for (std::size_t slot = 0; slot < View::kSlotLabels.size(); ++slot) {
        // The first half aligns to the bottom, the rest to the top: with 5 labels, 5 / 2 = 2, so
        // slots 0 and 1 are bottom-aligned and slots 2 to 4 top-aligned.
        FindControl<QLabel>(this, View::kSlotLabels[slot])
            ->setAlignment(Qt::AlignHCenter | (slot < View::kSlotLabels.size() / 2 ? Qt::AlignBottom : Qt::AlignTop));
    }
    auto* selectedName = FindControl<QLabel>(this, View::kSelectedLabel);
    // The palette is copied, changed in WindowText only and set back, so the label's other roles
    // keep their colours.
    QPalette colours = selectedName->palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgb(kSelectedNameColour));
    selectedName->setPalette(colours);
    selectedName->setAlignment(Qt::AlignCenter);
    FindControl<ImageButton>(this, View::kSelectedInfo)->SetFaceColour(QColor::fromRgb(kSelectedInfoFace));

    OnClickOnWorker(View::kRefreshButton, [this] { m_Logic.OnClickedButtonRefresh(); });
    OnClickOnWorker(View::kUpArrow, [this] { m_Logic.OnBnClickedButtonUp(); });
    OnClickOnWorker(View::kDownArrow, [this] { m_Logic.OnBnClickedButtonDown(); });
    OnClickOnWorker(View::kPreviousMarker, [this] { m_Logic.OnBnClickedButtonR1(); });
    OnClickOnWorker(View::kNextMarker, [this] { m_Logic.OnBnClickedButtonR2(); });
    OnClickOnWorker(View::kNextButOneMarker, [this] { m_Logic.OnBnClickedButtonR3(); });
    OnLabelClick(View::kPreviousLabel, [this] { m_Logic.OnStnClickedNodeNameL1(); });
    OnLabelClick(View::kNextLabel, [this] { m_Logic.OnStnClickedNodeNameL2(); });
    OnLabelClick(View::kNextButOneLabel, [this] { m_Logic.OnStnClickedNodeNameL3(); });
    // Slots are counted from 1 for the logic and from 0 in the array: slot 1 wires
    // kSlotInfoButtons[0] to OnBnClickedButtonInfoR(1).
    for (int slot = 1; slot <= static_cast<int>(View::kSlotInfoButtons.size()); ++slot) {
        OnClickOnWorker(View::kSlotInfoButtons[static_cast<std::size_t>(slot - 1)],
                        [this, slot] { m_Logic.OnBnClickedButtonInfoR(slot); });
    }
    OnClickOnWorker(View::kSelectedInfo, [this] { m_Logic.OnBnClickedButtonInfoL1(); });
    // activated: the user's choice only, never the page's own selection.
    connect(FindControl<QComboBox>(this, View::kAdapterBox), &QComboBox::activated, this,
            [this] { RunOnWorker([this] { m_Logic.OnCbnSelchangeComboNic2(); }); });
}

void IconViewPage::RunOpening() {
    m_Logic.OnInitDialog();
}

void IconViewPage::RunWork(PageWork work) {
    switch (work) {
    case PageWork::RefreshIconViewAsButton:
        m_Logic.OnClickedButtonRefresh();
        break;
    // The scanning refresh calls OnBnClickedButtonRefresh with 1, a different method from the
    // button's OnClickedButtonRefresh.
    case PageWork::RefreshIconViewScanning:
        m_Logic.OnBnClickedButtonRefresh(1);
        break;
    default:
        Page::RunWork(work);
        break;
    }
}

void IconViewPage::mouseMoveEvent(QMouseEvent* event) {
    // A move that a control passes up arrives mapped to the page, so the logic always gets page
    // coordinates.
    const QPoint at = event->position().toPoint();
    m_Logic.OnMouseMove(at.x(), at.y());
    TemplatePage::mouseMoveEvent(event);
}

void IconViewPage::OnLabelClick(int labelId, std::function<void()> handler) {
    auto* label = FindControl<QLabel>(this, labelId);
    label->setCursor(Qt::PointingHandCursor);
    // The page filters the label's events; the map is what eventFilter uses to tell these labels
    // from other watched objects.
    label->installEventFilter(this);
    m_LabelClickHandlers[label] = std::move(handler);
}

bool IconViewPage::eventFilter(QObject* watched, QEvent* event) {
    const auto handler = m_LabelClickHandlers.find(watched);
    if (handler == m_LabelClickHandlers.end())
        return TemplatePage::eventFilter(watched, event);
    // A left-button release runs the handler and is consumed; the press and every other event of a
    // registered label return false and are delivered as usual.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RunOnWorker(handler->second);
        return true;
    }
    return false;
}

ListViewPage::ListViewPage(OperationRunner& operations, QWidget* parent)
    : TemplatePage(PageId::ListView, kListViewTemplate, operations, parent), m_Logic(m_Host) {
    using View = CPageNetworkListUI;
    OnClickOnWorker(View::kRefreshButton, [this] { m_Logic.OnBnClickedButtonRefresh(); });
    // activated is wired here too, so filling the device box from the logic does not run the
    // selection handler.
    connect(FindControl<QComboBox>(this, View::kDeviceBox), &QComboBox::activated, this,
            [this] { RunOnWorker([this] { m_Logic.OnCbnSelchangeComboMac(); }); });
}

void ListViewPage::RunOpening() {
    m_Logic.OnInitDialog();
}

void ListViewPage::RunWork(PageWork work) {
    // Only FillListViewDeviceBox is handled here, by refilling kDeviceBox through InitCombo.
    if (work == PageWork::FillListViewDeviceBox)
        m_Logic.InitCombo(CPageNetworkListUI::kDeviceBox);
    else
        Page::RunWork(work);
}

}  // namespace tesso::ui
