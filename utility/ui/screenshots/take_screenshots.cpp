// Renders every page of the main window and the About box into PNG files,
// for the README. Runs the program's own code: started on whatever network
// it is given (scripts/screenshots starts it on the host side of plcsim),
// with a device file of its own so the user's is never touched.
//
// Usage: tesso_screenshots OUTPUT_FOLDER en|ru [ICON_VIEW_NAME]
// With ICON_VIEW_NAME only the icon view is rendered, into that file (a
// second network's picture).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "about_dialog.h"
#include "dialog_builder.h"
#include "globle_variable.h"
#include "main_window.h"
#include "resources.h"
#include "tesso_application.h"

namespace {

using namespace tesso::ui;

constexpr int kWaitMs = 60'000;

// Runs events until signal fires (or the guard time passes).
template <typename Signal>
bool WaitFor(MainWindow& window, Signal signal) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    QObject::connect(&window, signal, &loop, [&loop] { loop.exit(0); });
    guard.start(kWaitMs);
    return loop.exec() == 0;
}

bool Save(QWidget& widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    if (widget.grab().save(path))
        return true;
    std::fprintf(stderr, "tesso_screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if ((argc != 3 && argc != 4) || (QString(argv[2]) != "en" && QString(argv[2]) != "ru")) {
        std::fprintf(stderr, "usage: tesso_screenshots OUTPUT_FOLDER en|ru [ICON_VIEW_NAME]\n");
        return 2;
    }
    const QString folder = argv[1];
    const bool russian = QString(argv[2]) == "ru";
    const QString suffix = russian ? "-ru" : "";
    QDir().mkpath(folder);
    const QTemporaryDir deviceFolder;
    CGlobleVariable::pchfileName = (deviceFolder.path() + "/plc.data").toStdString();
    CGlobleVariable::nCodePage = LoadLanguageResources(russian, DefaultRussianResourcePath());
    if (russian && !Resources::Instance().IsRussian()) {
        std::fprintf(stderr, "tesso_screenshots: no %s\n", qPrintable(DefaultRussianResourcePath()));
        return 1;
    }

    MainWindow window;
    window.Start(true);
    if (!WaitFor(window, &MainWindow::startUpFinished)) {
        std::fprintf(stderr, "tesso_screenshots: the first scans did not end\n");
        return 1;
    }
    if (argc == 4)
        return Save(window, folder, argv[3]) ? 0 : 1;
    bool saved = Save(window, folder, "network-icon-view" + suffix);
    const struct {
        int button;
        const char* name;
    } steps[] = {{kListButtonId, "network-list-view"},
                 {kConfigurationButtonId, "configuration"},
                 {kAdvancedButtonId, "advanced"}};
    for (const auto& step : steps) {
        FindControl<QAbstractButton>(&window, step.button)->click();
        if (window.Operations().IsBusy() && !WaitFor(window, &MainWindow::navigationFinished)) {
            std::fprintf(stderr, "tesso_screenshots: %s did not open\n", step.name);
            return 1;
        }
        saved = Save(window, folder, step.name + suffix) && saved;
    }
    AboutDialog about(&window);
    about.show();
    saved = Save(about, folder, "about" + suffix) && saved;
    about.close();
    window.close();
    return saved ? 0 : 1;
}
