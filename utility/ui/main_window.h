// The main window (template 102): the painted menu with its transparent
// navigation buttons, the About button, and the page area holding the four
// pages, one visible at a time. It appears at once and busy while the pages'
// first scans run on the worker thread; on closing it brings the device file
// up to date.
#pragma once

#include <QDialog>
#include <QPixmap>

#include <array>

#include "navigation.h"
#include "operation_runner.h"

class QTabBar;

namespace tesso::ui {

class Page;

class MainWindow : public QDialog {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window and queues the four pages' opening scans, in their
    // creation order. When the program may not capture frames it says so
    // first, once, with the command that allows it.
    void Start(bool mayCaptureFrames);

    int BackgroundId() const { return m_BackgroundId; }
    Page* PageOf(PageId id) const;
    // The page shown now; nullptr when none is.
    Page* VisiblePage() const;
    OperationRunner& Operations() { return m_Operations; }
    QTabBar* PageAreaTabs() const { return m_PageAreaTabs; }

signals:
    // A page's opening work has finished and its result is shown.
    void pageOpened(tesso::PageId page);
    // All four pages are open: the window takes input.
    void startUpFinished();
    // A navigation's page work has finished and its page is shown.
    void navigationFinished(tesso::PageId page, tesso::PageWork work);

public slots:
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Navigate(NavigationButton button);
    void OnPageAreaSelectionChanged(int index);
    void OpenAbout();
    void SetBackground(int pictureId);
    void ShowOnlyPage(PageId id);
    void SetViewButtonsVisible(bool visible);
    void UpdateDeviceFile();

    OperationRunner m_Operations;
    QTabBar* m_PageAreaTabs = nullptr;
    std::array<Page*, 4> m_Pages{};
    int m_BackgroundId = kStartBackground;
    QPixmap m_Background;
    int m_CurrentTab = 0;
    bool m_DeviceFileUpdated = false;
    bool m_CloseWhenIdle = false;
    int m_CloseResult = 0;
};

// The command that gives the running program the capture capabilities.
QString CaptureCapabilityCommand();

}  // namespace tesso::ui
