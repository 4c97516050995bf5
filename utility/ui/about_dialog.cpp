/*
 * Builds the About box from its template and loads its background and close-button pictures.
 * Set-up is handed to the page logic's OnInitDialog, and the close button's click goes to its
 * cancel handler. paintEvent then draws the background picture under the controls, or plain white
 * when no picture was loaded.
 */
#include "about_dialog.h"

#include <QLabel>
#include <QPainter>

#include "dialog_builder.h"
#include "resources.h"

namespace tesso::ui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    BuildFromTemplate(this, kAboutTemplate);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_Background = Resources::Instance().Picture(kAboutBackground);

    auto* title = FindControl<QLabel>(this, kAboutTitleId);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_Logic.OnInitDialog();

    auto* close = FindControl<ImageButton>(this, kAboutCloseId);
    close->SetPictures(Resources::Instance().Picture(kCloseButtonPicture),
                       Resources::Instance().Picture(kCloseButtonHotPicture));
    connect(close, &QAbstractButton::clicked, this, [this] { m_Logic.OnBnClickedAboutCancel(); });
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_Background.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawPixmap(0, 0, m_Background);
}

}  // namespace tesso::ui
