// The program's start: one copy per user, the language, the main window.
#pragma once

#include <QString>

namespace tesso::ui {

struct StartOptions {
    QString lockPath;              // the single-instance lock file
    QString russianResourcePath;   // Tesso_Utility_RUS.rcc
};

// Options of an installed or built program.
StartOptions DefaultStartOptions();

// Loads the resources of the language chosen for this system; returns the
// code page for CGlobleVariable::nCodePage. A wanted Russian file that
// cannot be loaded leaves the own resources in use, with code page 1251.
int LoadLanguageResources(bool russian, const QString& russianResourcePath);

// Runs the program in the running QApplication; its exit status. A second
// copy shows "The program has been opened" and ends with status 0.
int RunTessoUtility(const StartOptions& options);

}  // namespace tesso::ui
