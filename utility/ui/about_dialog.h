// The About box (template 155): the product title, the maker's notice, the
// utility's version and release date, and a picture close button.
#pragma once

#include <QDialog>
#include <QPixmap>

namespace tesso::ui {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_Background;
};

}  // namespace tesso::ui
