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
    const QString notice = LoadText(kMakerNoticeFirstString) + QLatin1Char('\n') + LoadText(kMakerNoticeSecondString);
    FindControl<QLabel>(this, kAboutNoticeId)->setText(notice);
    FindControl<QLabel>(this, kAboutVersionLabelId)->setText(LoadText(256) + QStringLiteral(" :"));
    FindControl<QLabel>(this, kAboutReleasedLabelId)->setText(LoadText(257) + QStringLiteral(" :"));
    FindControl<QLabel>(this, kAboutVersionId)->setText(QString::fromLatin1(kUtilityVersion));
    FindControl<QLabel>(this, kAboutReleasedId)->setText(QString::fromLatin1(kUtilityReleased));

    auto* close = FindControl<ImageButton>(this, kAboutCloseId);
    close->SetPictures(Resources::Instance().Picture(kCloseButtonPicture),
                       Resources::Instance().Picture(kCloseButtonHotPicture));
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_Background.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawPixmap(0, 0, m_Background);
}

}  // namespace tesso::ui
