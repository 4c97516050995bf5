// The About box (template 155): CPageAbout fills it (the product title, the
// maker's notice, the utility's version and release date) and its picture
// close button ends it.
#pragma once

#include <QDialog>
#include <QPixmap>

#include "advanced_page.h"
#include "page_host_widgets.h"

namespace tesso::ui {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_Background;
    WidgetPageHost m_Host{this};
    CPageAbout m_Logic{m_Host};
};

}  // namespace tesso::ui
