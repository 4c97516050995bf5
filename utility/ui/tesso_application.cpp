#include "tesso_application.h"

#include <QApplication>

#include <cstdio>

#include "app_startup.h"
#include "globle_variable.h"
#include "main_window.h"
#include "message_box.h"
#include "resources.h"

namespace tesso::ui {

StartOptions DefaultStartOptions() {
    return {QString::fromStdString(DefaultInstanceLockPath()), DefaultRussianResourcePath()};
}

int LoadLanguageResources(bool russian, const QString& russianResourcePath) {
    if (!russian) {
        Resources::Instance().UseOwn();
        return kWesternCodePage;
    }
    // Names typed on a Russian system are Cyrillic even when the
    // translated resources are missing: 1251 either way.
    Resources::Instance().UseRussian(russianResourcePath);
    return kCyrillicCodePage;
}

int RunTessoUtility(const StartOptions& options) {
    const InstanceLock lock(options.lockPath.toStdString());
    if (lock.HeldElsewhere()) {
        ShowMessageId(nullptr, kAlreadyRunningString);
        return 0;
    }
    // A lock file that cannot be made (no runtime folder) does not keep the
    // user from the program; it only loses the single-copy check.
    if (!lock.Holds())
        std::fprintf(stderr, "tesso-utility: %s\n", lock.Error().c_str());

    const LanguageChoice language = ChooseLanguageOfThisSystem();
    CGlobleVariable::nCodePage = LoadLanguageResources(language.russian, options.russianResourcePath);

    MainWindow window;
    QObject::connect(&window, &QDialog::finished, qApp, &QCoreApplication::quit);
    window.Start(MayCaptureRawFrames());
    return QApplication::exec();
}

}  // namespace tesso::ui
