/*
 * Runs the main window. It is built from its template, turns the About button and the five
 * transparent navigation buttons into click handlers over a painted background, and creates the
 * four pages in the page area, showing one at a time. Page work goes through m_Operations.Run as a
 * work function plus a finish function, and the finish function shows the result and emits the
 * window's signals. Start queues each page's opening work, and Navigate asks NavigationFor for a
 * step and runs its work before switching page. done postpones closing while an operation is busy
 * and, like the destructor, writes the device file at most once.
 */
#include "main_window.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTabBar>

#include "about_dialog.h"
#include "device_file.h"
#include "dialog_builder.h"
#include "globle_variable.h"
#include "message_box.h"
#include "pages.h"
#include "resources.h"

namespace tesso::ui {

namespace {

// Items of the page area; the buttons above do the navigation, these only
// carry the page index of the selection handler.
constexpr int kPageAreaItems = 6;

int PageIndex(PageId id) {
    for (int i = 0; i < static_cast<int>(std::size(kPageCreationOrder)); ++i) {
        if (kPageCreationOrder[i] == id)
            return i;
    }
    // An id not found in kPageCreationOrder falls back to index 0, the first page created.
    return 0;
}

}  // namespace

QString CaptureCapabilityCommand() {
    return QStringLiteral("sudo setcap cap_net_raw,cap_net_admin+ep %1").arg(QCoreApplication::applicationFilePath());
}

MainWindow::MainWindow(QWidget* parent) : QDialog(parent), m_Operations(this) {
    // Must come first, because every FindControl below looks up children that BuildFromTemplate
    // creates.
    BuildFromTemplate(this, kMainTemplate);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A minimised window shows the application icon. Qt gives a minimised
    // window nothing to paint on (it is not exposed, so no paint event
    // reaches it); the desktop draws the icon from the window icon instead.
    const QPixmap icon = Resources::Instance().Picture(kApplicationIcon);
    if (!icon.isNull())
        setWindowIcon(icon);
    SetBackground(kStartBackground);

    auto* about = FindControl<ImageButton>(this, kAboutButtonId);
    about->SetPictures(Resources::Instance().Picture(kAboutButtonPicture));
    about->SetFaceColour(QColor(kAboutFaceRed, kAboutFaceGreen, kAboutFaceBlue));
    connect(about, &QAbstractButton::clicked, this, &MainWindow::OpenAbout);

    struct NavigationControl {
        int id;
        NavigationButton button;
    };
    for (const NavigationControl& control :
         {NavigationControl{kNetworkButtonId, NavigationButton::Network},
          NavigationControl{kConfigurationButtonId, NavigationButton::Configuration},
          NavigationControl{kAdvancedButtonId, NavigationButton::Advanced},
          NavigationControl{kListButtonId, NavigationButton::List},
          NavigationControl{kIconButtonId, NavigationButton::Icon}}) {
        auto* button = FindControl<ImageButton>(this, control.id);
        button->MakeTransparent();
        // Copied so the handler captures the value itself, not a reference into the temporary list
        // the loop walks.
        const NavigationButton which = control.button;
        connect(button, &QAbstractButton::clicked, this, [this, which] { Navigate(which); });
    }

    QWidget* pageArea = FindControl(this, kPageAreaId);
    m_PageAreaTabs = new QTabBar(pageArea);
    // Six hidden tabs, Tab1 to Tab6; only their index reaches OnPageAreaSelectionChanged.
    for (int i = 1; i <= kPageAreaItems; ++i)
        m_PageAreaTabs->addTab(QStringLiteral("Tab%1").arg(i));
    m_PageAreaTabs->hide();
    connect(m_PageAreaTabs, &QTabBar::currentChanged, this, &MainWindow::OnPageAreaSelectionChanged);

    for (std::size_t i = 0; i < m_Pages.size(); ++i) {
        // m_Pages takes the order of kPageCreationOrder, which PageIndex relies on to map a PageId
        // to its slot. Each page covers the whole page area.
        m_Pages[i] = CreatePage(kPageCreationOrder[i], m_Operations, pageArea);
        m_Pages[i]->setGeometry(pageArea->rect());
    }
    ShowOnlyPage(kStartPage);
    m_PageAreaTabs->setCurrentIndex(0);

    connect(&m_Operations, &OperationRunner::idle, this, [this] {
        // A close that done postponed happens here, once the runner reports idle.
        if (m_CloseWhenIdle)
            done(m_CloseResult);
    });
}

MainWindow::~MainWindow() {
    // Lets running work end before writing. UpdateDeviceFile's guard skips the write when done has
    // already made it.
    m_Operations.WaitUntilIdle();
    UpdateDeviceFile();
}

void MainWindow::Start(bool mayCaptureFrames) {
    show();
    if (!mayCaptureFrames)
        ShowMessage(this, LoadText(kMayNotCaptureString).arg(CaptureCapabilityCommand()));
    for (Page* page : m_Pages) {
        m_Operations.Run([page] { page->RunOpening(); },
                         [this, page] {
                             page->ShowOpening();
                             emit pageOpened(page->Id());
                             // startUpFinished follows the finish step of the last page in
                             // m_Pages.
                             if (page == m_Pages.back())
                                 emit startUpFinished();
                         });
    }
}

Page* MainWindow::PageOf(PageId id) const {
    return m_Pages[PageIndex(id)];
}

Page* MainWindow::VisiblePage() const {
    for (Page* page : m_Pages) {
        // isVisibleTo the parent tests only the page's own shown state, so it answers even while
        // the window itself is hidden.
        if (page->isVisibleTo(page->parentWidget()))
            return page;
    }
    return nullptr;
}

void MainWindow::Navigate(NavigationButton button) {
    const NavigationStep step = NavigationFor(button, CGlobleVariable::blUIPage);
    SetBackground(step.background);
    // repaint() paints at once, unlike update(), so the new background is on screen before the
    // page work starts.
    repaint();
    Page* page = PageOf(step.page);
    // Captures step and page by value, so it stays usable when the runner calls it later as the
    // finish step.
    auto finish = [this, step, page] {
        page->ShowWorkResult(step.work);
        if (step.uiPageAfterWork.has_value())
            CGlobleVariable::blUIPage = *step.uiPageAfterWork;
        ShowOnlyPage(step.page);
        SetViewButtonsVisible(step.viewButtonsShown);
        emit navigationFinished(step.page, step.work);
    };
    // No work, so the page switch happens straight away without the runner.
    if (step.work == PageWork::None) {
        finish();
        return;
    }
    m_Operations.Run([page, work = step.work] { page->RunWork(work); }, finish);
}

void MainWindow::OnPageAreaSelectionChanged(int index) {
    m_CurrentTab = index;
    if (const std::optional<PageId> page = PageForPageAreaIndex(index))
        ShowOnlyPage(*page);
}

void MainWindow::OpenAbout() {
    AboutDialog about(this);
    about.exec();
}

void MainWindow::SetBackground(int pictureId) {
    m_BackgroundId = pictureId;
    m_Background = Resources::Instance().Picture(pictureId);
    update();
}

void MainWindow::ShowOnlyPage(PageId id) {
    for (Page* page : m_Pages)
        page->setVisible(page->Id() == id);
}

void MainWindow::SetViewButtonsVisible(bool visible) {
    FindControl(this, kIconButtonId)->setVisible(visible);
    FindControl(this, kListButtonId)->setVisible(visible);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without the picture, the palette's window colour fills the dialog.
    if (m_Background.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(0, 0, m_Background);
}

void MainWindow::done(int result) {
    // Not while a device operation runs: the window closes when it ends.
    if (m_Operations.IsBusy()) {
        m_CloseWhenIdle = true;
        m_CloseResult = result;
        return;
    }
    // Cleared so the idle handler does not repeat a close that has now taken place.
    m_CloseWhenIdle = false;
    UpdateDeviceFile();
    QDialog::done(result);
}

void MainWindow::UpdateDeviceFile() {
    // Runs once, whichever of done and the destructor comes first.
    if (m_DeviceFileUpdated)
        return;
    m_DeviceFileUpdated = true;
    // The current list completed from the file, and replaced by the file's
    // list when the file holds records; then that list merged with itself
    // and written. Both results are ignored: a file that cannot be written
    // stays as it was.
    const char* path = CGlobleVariable::pchfileName.c_str();
    KeepReplacedDeviceList(CGlobleVariable::pDevice);
    KaplcReadFileDeviceInfoAll(path, CGlobleVariable::pDevice, &CGlobleVariable::pDevice);
    KaplcWriteFileDeviceInfoAll(CGlobleVariable::pDevice, CGlobleVariable::pDevice, path);
}

}  // namespace tesso::ui
