/*
 * Starts the Qt application, names it for the desktop, and returns the exit code of the utility
 * run with default start options.
 */
#include <QApplication>

#include "tesso_application.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesso-utility"));
    QApplication::setDesktopFileName(QStringLiteral("tesso-utility"));
    return tesso::ui::RunTessoUtility(tesso::ui::DefaultStartOptions());
}
