// Windows built from templates: each control created at its template
// position (dialog units converted to pixels), named by its decimal id
// (objectName "1046") and given an accessible name (its caption, or the
// template's name for a control without one), so tests and screen readers
// find the controls as the program names them.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "dialog_templates.h"

namespace tesso::ui {

// A template rectangle in pixels.
QRect ToPixels(int x, int y, int width, int height);
QRect ToPixels(const ControlTemplate& control);

// A button drawn as a picture on a face colour, or transparent: a click
// area over the window's background, which draws the button itself. It takes
// the keyboard focus like any button and shows it with a dotted frame.
class ImageButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    // picture: shown normally; hotPicture (optional): with the pointer over
    // the button and when it is disabled.
    void SetPictures(const QPixmap& picture, const QPixmap& hotPicture = {});
    // Only the normal picture; the hot one stays.
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return m_Picture; }
    void SetFaceColour(const QColor& colour);
    // No picture and no face: the background shows through.
    void MakeTransparent();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_Picture;
    QPixmap m_HotPicture;
    QColor m_Face;
    bool m_PointerOver = false;
};

// Creates the controls of the template as children of dialog, sized to the
// template; texts from the string table.
void BuildFromTemplate(QWidget* dialog, const DialogTemplate& dialogTemplate);

// The control of dialog with that id; nullptr when there is none or it is
// not a T.
template <typename T = QWidget>
T* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<T*>(QString::number(id));
}

}  // namespace tesso::ui
