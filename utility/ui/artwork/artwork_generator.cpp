// Draws the utility's pictures at build time: the four backgrounds of the
// main window (one per menu state, the current choice marked), the About
// button's picture, the About box's background, its close button, the
// application icon, the pieces of the network icon view (adapters, selector,
// arrows, Info button, the bus line) and the rate chart's grid. One look for
// all: the menu's dark blue, a light body and an amber mark for what is
// chosen.
//
// Usage: tesso_artwork OUTPUT_FOLDER en|ru
//        tesso_artwork OUTPUT_FOLDER image
// The first writes <id>.png for every picture, the labels in the given
// language; the second the icon view's eight adapter pictures as 24-bit
// BMP files, which hold no text.
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

#include "dialog_templates.h"
#include "resources.h"

namespace {

using namespace tesso::ui;

// Menu blue takes its components from the About face constants, so the pictures match whatever
// colour those name; kLine below uses the same three values.
const QColor kMenuBlue(kAboutFaceRed, kAboutFaceGreen, kAboutFaceBlue);
// The lighter blue is the top stop of every band gradient (main band, About band, icon face), with
// kMenuBlue as the bottom stop.
const QColor kMenuBlueLight(70, 78, 180);
// Amber marks what is chosen or hot: the chosen menu entry and view switch, hot buttons, the
// selection frame and the rule under each band.
const QColor kMark(246, 170, 40);
// Fills the main window outside the menu band and is the bottom colour of the selector row and
// selected panel gradients.
const QColor kBody(236, 239, 246);
const QColor kText(28, 32, 70);

// Rate classes of the icon view, and grey for no adapter.
const QColor kRateGreen(52, 168, 83);
const QColor kRateYellow(240, 186, 30);
const QColor kRateRed(214, 58, 48);
const QColor kNoRate(150, 154, 170);
// The bus line and the adapters' outlines.
const QColor kLine(kAboutFaceRed, kAboutFaceGreen, kAboutFaceBlue);
// Fills a selected adapter's picture and is the top colour of the selected adapter panel's
// gradient.
const QColor kPanel(222, 228, 244);
// The chart's dark face and its grid lines, used only by ChartGrid.
const QColor kChartFace(18, 22, 64);
const QColor kChartGrid(58, 68, 140);

// One language's words: the three menu entries, the two view switches, the subtitle under the
// product name and the Info button's word.
struct Labels {
    QString network, configuration, advanced, icon, list, product, info;
};

const Labels kEnglish{"Network", "Configuration", "Advanced", "Icon", "List", "Series Configuration", "Info"};
// The Russian words go through QString::fromUtf8, so their bytes are read as UTF-8.
const Labels kRussian{QString::fromUtf8("Сеть"),   QString::fromUtf8("Настройка"), QString::fromUtf8("Дополнительно"),
                      QString::fromUtf8("Значки"), QString::fromUtf8("Список"),    QString::fromUtf8("Настройка серии"),
                      QString::fromUtf8("Инфо")};

// Menu picks which entry is drawn chosen and which title is shown; View picks the marked view
// switch, and None draws no switches at all.
enum class Menu { Network, Configuration, Advanced };
enum class View { None, Icon, List };

// Looks up a control of the main template by id and converts its dialog-unit position and size to
// pixels, so the painted pieces line up with the live controls; an id not in the template yields a
// default QRect.
QRect ControlRect(int id) {
    for (const ControlTemplate& control : kMainTemplate.controls) {
        if (control.id == id)
            return {HorizontalUnitsToPixels(control.x), VerticalUnitsToPixels(control.y),
                    HorizontalUnitsToPixels(control.width), VerticalUnitsToPixels(control.height)};
    }
    return {};
}

// Every label asks for the same family at an exact pixel size, so drawn sizes do not follow the
// screen's DPI; Qt substitutes another family if the one named is missing.
QFont LabelFont(int pixelSize, bool bold) {
    QFont font("DejaVu Sans");
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The plug-and-waves mark of the product, centred in box.
void DrawProductMark(QPainter& painter, const QRectF& box, const QColor& colour) {
    // Every measure scales from the smaller side of box, so the mark keeps its proportions in any
    // rectangle; save and restore keep this function's pen, brush and hints from leaking to the
    // caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = qMin(box.width(), box.height());
    const QPointF centre = box.center();
    QPen pen(colour, size * 0.08, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Two arcs above the plug: with size 60, ring 1 has radius 60*0.32 = 19.2 and ring 2 has
    // radius 60*0.46 = 27.6. Each spans 120 degrees starting at 30, so both open downward around
    // the top, since Qt angles are in sixteenths of a degree.
    for (int ring = 1; ring <= 2; ++ring) {
        const qreal radius = size * (0.18 + 0.14 * ring);
        const QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        painter.drawArc(arc, 30 * 16, 120 * 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The body is 0.26 of size square, from 0.1 body above the centre to 0.9 below; with size 60
    // it is 15.6 pixels. The two prongs start at its bottom edge, reach 0.35 body further, and sit
    // 0.15 to 0.3 body either side of the centre line.
    const qreal body = size * 0.26;
    painter.drawRoundedRect(QRectF(centre.x() - body / 2, centre.y() - body * 0.1, body, body), size * 0.05,
                            size * 0.05);
    painter.drawRect(QRectF(centre.x() - body * 0.3, centre.y() + body * 0.9, body * 0.15, body * 0.35));
    painter.drawRect(QRectF(centre.x() + body * 0.15, centre.y() + body * 0.9, body * 0.15, body * 0.35));
    painter.restore();
}

// A menu entry: a pictogram above its label; the chosen one on amber.
void DrawMenuEntry(QPainter& painter, const QRect& area, const QString& label, bool chosen, int pictogram) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The entry is inset 2 pixels inside its control's rectangle; the pictogram is a 22-pixel
    // square centred 5 pixels below the inset top, with the label under it.
    const QRectF box = QRectF(area).adjusted(2, 2, -2, -2);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMark);
        painter.drawRoundedRect(box, 6, 6);
    }
    // White ink on the blue band, dark text ink on the amber of the chosen entry.
    const QColor ink = chosen ? kText : QColor(Qt::white);
    const QRectF picture(box.center().x() - 11, box.top() + 5, 22, 22);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    // Pictogram 0 goes with Network, 1 with Configuration and any other value with Advanced,
    // matching the calls in Background.
    switch (pictogram) {
    case 0:  // three joined stations
        // Lines run from the centre to two upper corners and to the bottom middle, with a dot on
        // each end and on the centre.
        painter.drawLine(picture.center(), picture.topLeft() + QPointF(3, 3));
        painter.drawLine(picture.center(), picture.topRight() + QPointF(-3, 3));
        painter.drawLine(picture.center(), QPointF(picture.center().x(), picture.bottom() - 2));
        painter.setBrush(ink);
        for (const QPointF& point : {picture.topLeft() + QPointF(3, 3), picture.topRight() + QPointF(-3, 3),
                                     QPointF(picture.center().x(), picture.bottom() - 2), picture.center()})
            painter.drawEllipse(point, 3, 3);
        break;
    case 1:  // a key
        // A ring at the left, a shaft to the right edge and one tooth hanging 5 pixels down near
        // its end.
        painter.drawEllipse(QPointF(picture.left() + 7, picture.center().y()), 5, 5);
        painter.drawLine(QPointF(picture.left() + 12, picture.center().y()),
                         QPointF(picture.right() - 1, picture.center().y()));
        painter.drawLine(QPointF(picture.right() - 4, picture.center().y()),
                         QPointF(picture.right() - 4, picture.center().y() + 5));
        break;
    default:  // sliders
        // Three rows 7 pixels apart, each knob 6 pixels further right than the one above it.
        for (int i = 0; i < 3; ++i) {
            const qreal y = picture.top() + 4 + i * 7;
            painter.drawLine(QPointF(picture.left() + 1, y), QPointF(picture.right() - 1, y));
            painter.setBrush(ink);
            painter.drawEllipse(QPointF(picture.left() + 5 + i * 6, y), 2.5, 2.5);
            painter.setBrush(Qt::NoBrush);
        }
        break;
    }
    painter.setPen(ink);
    // The longest label (in Russian) still fits its entry with a margin.
    int pixelSize = 11;
    // Shrinks the bold font one pixel at a time from 11 while the label is wider than the box less
    // 8 pixels, stopping at 8 even if it still does not fit.
    while (pixelSize > 8 && QFontMetrics(LabelFont(pixelSize, true)).horizontalAdvance(label) > box.width() - 8)
        --pixelSize;
    painter.setFont(LabelFont(pixelSize, true));
    painter.drawText(QRectF(box.left(), picture.bottom() + 2, box.width(), box.bottom() - picture.bottom() - 2),
                     Qt::AlignHCenter | Qt::AlignTop, label);
    painter.restore();
}

void DrawViewSwitch(QPainter& painter, const QRect& area, const QString& label, bool chosen) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset 1 pixel at the sides and 2 at top and bottom; the chosen switch is amber with bold
    // text, the other white with regular text.
    const QRectF box = QRectF(area).adjusted(1, 2, -1, -2);
    painter.setPen(QPen(kMenuBlue, 1));
    painter.setBrush(chosen ? kMark : QColor(Qt::white));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(kText);
    painter.setFont(LabelFont(10, chosen));
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

QImage Background(const Labels& labels, Menu menu, View view) {
    // One background per menu state; the band, menu entries, frame and view switches are placed
    // from the main template's controls, so the same image lines up with the live buttons.
    QImage image(kBackgroundWidthPx, kBackgroundHeightPx, QImage::Format_RGB888);
    image.fill(kBody);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The menu band across the top, down to just under the menu entries.
    const QRect network = ControlRect(kNetworkButtonId);
    // The band ends 8 pixels under the Advanced entry's bottom, with a 3-pixel amber rule right
    // below it; the left column and the title are placed from this bottom.
    const int bandBottom = ControlRect(kAdvancedButtonId).bottom() + 8;
    QLinearGradient band(0, 0, 0, bandBottom);
    band.setColorAt(0, kMenuBlueLight);
    band.setColorAt(1, kMenuBlue);
    painter.fillRect(QRect(0, 0, kBackgroundWidthPx, bandBottom), band);
    painter.fillRect(QRect(0, bandBottom, kBackgroundWidthPx, 3), kMark);

    // The product's name at the left of the band.
    DrawProductMark(painter, QRectF(14, 18, 60, 60), Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(LabelFont(24, true));
    // The name and subtitle start at x 12 and are clipped 4 pixels short of the Network entry's
    // left edge.
    painter.drawText(QRect(12, 72, network.left() - 16, 30), Qt::AlignLeft | Qt::AlignVCenter, "TESSO");
    painter.setFont(LabelFont(9, false));
    painter.drawText(QRect(12, 98, network.left() - 16, 16), Qt::AlignLeft | Qt::AlignVCenter, labels.product);

    DrawMenuEntry(painter, network, labels.network, menu == Menu::Network, 0);
    DrawMenuEntry(painter, ControlRect(kConfigurationButtonId), labels.configuration, menu == Menu::Configuration, 1);
    DrawMenuEntry(painter, ControlRect(kAdvancedButtonId), labels.advanced, menu == Menu::Advanced, 2);

    // The page area's frame; the pages cover its inside.
    const QRect pageArea = ControlRect(kPageAreaId);
    painter.setPen(QPen(QColor(180, 186, 210), 1));
    painter.setBrush(Qt::white);
    // The frame is drawn 4 pixels outside the page area, so the page widget covering the area
    // itself leaves it visible.
    painter.drawRoundedRect(QRectF(pageArea).adjusted(-4, -4, 4, 4), 6, 6);

    // The left column: the power line the adapters share.
    painter.setPen(QPen(QColor(190, 196, 222), 3));
    // The line sits halfway between the window's left edge and the page area; four boxes hang on
    // it 70 pixels apart, starting 60 under the band, and only the first is in the menu's blue.
    const int lineX = pageArea.left() / 2;
    painter.drawLine(lineX, bandBottom + 30, lineX, kBackgroundHeightPx - 30);
    for (int i = 0; i < 4; ++i) {
        const int y = bandBottom + 60 + i * 70;
        painter.setBrush(i == 0 ? kMenuBlue : QColor(150, 158, 200));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRect(lineX - 16, y, 32, 40), 5, 5);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPoint(lineX, y + 28), 3, 3);
    }

    // The title of what is shown, left of the view switch.
    const QString title = menu == Menu::Network ? labels.network
                          : menu == Menu::Configuration ? labels.configuration
                                                        : labels.advanced;
    painter.setPen(kText);
    painter.setFont(LabelFont(14, true));
    // The title fills the gap between the band and the page area, with 4 pixels clear above and
    // below, starting at the page area's left edge and 300 pixels wide.
    painter.drawText(QRect(pageArea.left(), bandBottom + 4, 300, pageArea.top() - bandBottom - 8),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    // Only the Network backgrounds carry the Icon/List switch; main passes View::None for
    // Configuration and Advanced.
    if (view != View::None) {
        DrawViewSwitch(painter, ControlRect(kIconButtonId), labels.icon, view == View::Icon);
        DrawViewSwitch(painter, ControlRect(kListButtonId), labels.list, view == View::List);
    }
    return image;
}

QImage AboutButtonPicture() {
    // A white ring with an i-shaped dot and stem on the menu blue; the picture's size comes from
    // the resource constants, while the shapes sit at fixed pixel positions.
    QImage image(kAboutButtonPictureWidthPx, kAboutButtonPictureHeightPx, QImage::Format_RGB888);
    image.fill(kMenuBlue);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(2.5, 4.5, 22, 22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(12, 9, 3, 3));
    painter.drawRect(QRectF(12, 14, 3, 8));
    return image;
}

QImage AboutBackground() {
    // Sized from the About template's dialog units, so the picture covers the whole box; the band
    // is a fixed 64 pixels with the amber rule under it, and a 1-pixel grey frame runs round the
    // edge.
    const int width = HorizontalUnitsToPixels(kAboutTemplate.width);
    const int height = VerticalUnitsToPixels(kAboutTemplate.height);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, 64);
    band.setColorAt(0, kMenuBlueLight);
    band.setColorAt(1, kMenuBlue);
    painter.fillRect(QRect(0, 0, width, 64), band);
    painter.fillRect(QRect(0, 64, width, 3), kMark);
    DrawProductMark(painter, QRectF(12, 6, 52, 52), Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(LabelFont(24, true));
    painter.drawText(QRect(72, 0, width - 80, 64), Qt::AlignLeft | Qt::AlignVCenter, "TESSO");
    painter.setPen(QPen(QColor(180, 186, 210), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, width - 1, height - 1));
    return image;
}

QImage CloseButtonPicture(bool hot) {
    // The close button is 32 by 12 dialog units, converted like the templates' controls; hot swaps
    // the blue face and white cross for amber and dark ink.
    const QRect area(0, 0, HorizontalUnitsToPixels(32), VerticalUnitsToPixels(12));
    QImage image(area.size(), QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hot ? kMark : kMenuBlue);
    painter.drawRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 5, 5);
    const QPointF centre = QRectF(area).center();
    painter.setPen(QPen(hot ? kText : QColor(Qt::white), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Two strokes through the centre, each spanning 10 pixels across and down, form the cross.
    painter.drawLine(centre + QPointF(-5, -5), centre + QPointF(5, 5));
    painter.drawLine(centre + QPointF(-5, 5), centre + QPointF(5, -5));
    return image;
}

// The bullet in front of a page's title and its groups: a small square in
// the menu's colours, on the pages' white.
QImage Bullet() {
    // A blue square with an amber square inset 3 pixels on every side; for a bullet 12 pixels
    // across, the amber part is 6 by 6.
    QImage image(kBulletSizePx, kBulletSizePx, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, kBulletSizePx, kBulletSizePx), kMenuBlue);
    painter.fillRect(QRect(3, 3, kBulletSizePx - 6, kBulletSizePx - 6), kMark);
    return image;
}

QImage ApplicationIcon(int size) {
    // The only picture with an alpha channel, so the corners outside the rounded square stay
    // transparent; every measure is a fraction of size, so the same drawing serves 64 and 256
    // pixels.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, size);
    face.setColorAt(0, kMenuBlueLight);
    face.setColorAt(1, kMenuBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    // The amber stripe starts at 86% of the height and is 5% tall; at 64 pixels it spans y 55.04
    // to 58.24.
    painter.fillRect(QRectF(0, size * 0.86, size, size * 0.05), kMark);
    DrawProductMark(painter, QRectF(size * 0.1, size * 0.06, size * 0.8, size * 0.8), Qt::white);
    return image;
}


// ---- The network icon view --------------------------------------------

QImage WhiteImage(int id) {
    // Finds the id among the view's pictures and returns a white image of its listed size; an id
    // not listed gives a null QImage.
    for (const ViewPicture& picture : kViewPictures) {
        if (picture.id == id) {
            QImage image(picture.width, picture.height, QImage::Format_RGB888);
            image.fill(Qt::white);
            return image;
        }
    }
    return {};
}

// An adapter seen from the front: a plug-in box in the rate's colour with
// its three lamps, on the view's white, framed when it is the selected one.
QImage AdapterImage(const QColor& rate, bool selected) {
    // A selected adapter gets the panel colour and an amber frame, an unselected one plain white;
    // the box is shaded from 30% lighter than the rate colour at the top to the rate colour
    // itself.
    QImage image(kAdapterImageWidthPx, kAdapterImageHeightPx, QImage::Format_RGB888);
    image.fill(selected ? kPanel : QColor(Qt::white));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kAdapterImageWidthPx, kAdapterImageHeightPx);
    if (selected) {
        painter.setPen(QPen(kMark, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(all.adjusted(1, 1, -1, -1), 5, 5);
    }
    // The 32-pixel box is centred across and 6 pixels from the top. Its lamps sit 7 pixels apart,
    // 7 above its bottom. The mark fills the box inset 6 at the sides, 2 at the top and 10 at the
    // bottom, so it clears the lamps.
    const QRectF box(all.center().x() - 16, 6, 32, 32);
    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0, rate.lighter(130));
    face.setColorAt(1, rate);
    painter.setPen(QPen(kLine, 1.5));
    painter.setBrush(face);
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int lamp = 0; lamp < 3; ++lamp)
        painter.drawEllipse(QPointF(box.left() + 9 + lamp * 7, box.bottom() - 7), 2, 2);
    DrawProductMark(painter, box.adjusted(6, 2, -6, -10), Qt::white);
    return image;
}

// A remote slot without an adapter: the outline only.
QImage EmptyRemote() {
    QImage image = WhiteImage(kEmptyRemotePicture);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Same box position as AdapterImage but dashed grey and unfilled, so an empty slot keeps the
    // adapters' layout.
    const QRectF box(image.width() / 2.0 - 16, 6, 32, 32);
    painter.setPen(QPen(kNoRate, 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 5, 5);
    return image;
}

// The face of the view's small buttons: the menu's blue, amber under the
// pointer.
QImage ButtonFace(int id, bool hot) {
    QImage image = WhiteImage(id);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hot ? kMark : kMenuBlue);
    // The half-pixel inset keeps the antialiased edge inside the picture.
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    return image;
}

// An arrow of the selector, pointing up or down.
QImage Arrow(int id, bool up, bool hot) {
    QImage image = ButtonFace(id, hot);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal middle = image.width() / 2.0;
    // The triangle is 14 pixels wide, its tip 3.5 pixels from one edge and its base 4.5 from the
    // other; up decides which edge holds the tip.
    const qreal tip = up ? 3.5 : image.height() - 3.5;
    const qreal base = up ? image.height() - 4.5 : 4.5;
    painter.setBrush(hot ? kText : QColor(Qt::white));
    painter.drawPolygon(QPolygonF({QPointF(middle, tip), QPointF(middle - 7, base), QPointF(middle + 7, base)}));
    return image;
}

// The marker at the left of a selector row: a ring, filled amber when the
// pointer is over the row.
QImage RowMarker(int id, bool hot) {
    QImage image = WhiteImage(id);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kMenuBlue, 2));
    painter.setBrush(hot ? kMark : QColor(Qt::white));
    // Inset 1.5 pixels so the 2-pixel pen stays inside the picture.
    painter.drawEllipse(QRectF(image.rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    return image;
}

// The Info button of the selected adapter, its word in the language.
QImage InfoButton(int id, const QString& word, bool hot) {
    QImage image = ButtonFace(id, hot);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hot ? kText : QColor(Qt::white));
    int pixelSize = 10;
    // As with the menu labels, the word shrinks from 10 pixels, but not below 7, until it fits the
    // button width less 4.
    while (pixelSize > 7 && QFontMetrics(LabelFont(pixelSize, true)).horizontalAdvance(word) > image.width() - 4)
        --pixelSize;
    painter.setFont(LabelFont(pixelSize, true));
    painter.drawText(image.rect(), Qt::AlignCenter, word);
    return image;
}

// A selector row's band, and the selected adapter's panel.
QImage Band(int id, const QColor& top, const QColor& bottom, bool framed) {
    QImage image = WhiteImage(id);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from top to bottom over the picture's height; framed gives the selected
    // panel's amber 2-pixel outline, otherwise a thin grey one.
    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    painter.setPen(framed ? QPen(kMark, 2) : QPen(QColor(200, 206, 228), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(1, 1, -1, -1), 5, 5);
    return image;
}

// The bus line's pieces: a line through the middle of the picture towards
// each side named.
struct Sides {
    bool left, right, up, down;
};

// Each named side gets a 4-pixel bar from the middle to that edge, and the bars overlap on the
// middle square, so any set of sides joins. In a 20-pixel-wide picture, middleX is (20-4)/2 = 8, a
// left bar covers x 0 to 11 and a right bar x 8 to 19.
QImage LinePiece(int id, Sides sides) {
    QImage image = WhiteImage(id);
    QPainter painter(&image);
    const int thickness = 4;
    const int middleX = (image.width() - thickness) / 2;
    const int middleY = (image.height() - thickness) / 2;
    if (sides.left)
        painter.fillRect(QRect(0, middleY, middleX + thickness, thickness), kLine);
    if (sides.right)
        painter.fillRect(QRect(middleX, middleY, image.width() - middleX, thickness), kLine);
    if (sides.up)
        painter.fillRect(QRect(middleX, 0, thickness, middleY + thickness), kLine);
    if (sides.down)
        painter.fillRect(QRect(middleX, middleY, thickness, image.height() - middleY), kLine);
    return image;
}

// The rate chart's face: dark, with a line at every quarter of the full
// scale (140 pixels from the bottom line up) and one every 20 pixels across.
QImage ChartGrid() {
    // The white from WhiteImage is refilled with the dark face. Horizontal lines fall at y 140,
    // 105, 70, 35 and 0; vertical lines every 20 pixels stop at the bottom line y 140.
    QImage image = WhiteImage(kChartGridPicture);
    image.fill(kChartFace);
    QPainter painter(&image);
    painter.setPen(QPen(kChartGrid, 1));
    for (int quarter = 0; quarter <= 4; ++quarter)
        painter.drawLine(0, 140 - quarter * 35, image.width() - 1, 140 - quarter * 35);
    for (int x = 0; x < image.width(); x += 20)
        painter.drawLine(x, 0, x, 140);
    return image;
}

// A BMP file is written under the name exactly as passed, and any other format gets .png appended;
// a failed write is reported on stderr and returns false.
bool Save(const QImage& image, const QString& folder, const QString& name, const char* format = "PNG") {
    // format is a C string, so QByteArrayView compares it by content, not by pointer.
    const QString path = format == QByteArrayView("BMP") ? folder + "/" + name : folder + "/" + name + ".png";
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "tesso_artwork: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Exactly two arguments are accepted; otherwise set stays empty and fails the check below, so
    // argv[1] is read only once it is known to exist.
    const QString set = argc == 3 ? QString(argv[2]) : QString();
    if (set != "en" && set != "ru" && set != "image") {
        std::fprintf(stderr, "usage: tesso_artwork OUTPUT_FOLDER en|ru|image\n");
        return 2;
    }
    const QString folder = argv[1];
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tesso_artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    // The image set writes seven adapter pictures: three unselected rates, then the selected grey
    // and the three selected rates; none carries text, so no language is needed.
    if (set == "image") {
        // The && chain stops at the first failed write, so later files are not attempted and the
        // exit status is 1.
        const bool written = Save(AdapterImage(kRateGreen, false), folder, kRemoteGreenImage, "BMP") &&
                             Save(AdapterImage(kRateYellow, false), folder, kRemoteYellowImage, "BMP") &&
                             Save(AdapterImage(kRateRed, false), folder, kRemoteRedImage, "BMP") &&
                             Save(AdapterImage(kNoRate, true), folder, kSelectedGreyImage, "BMP") &&
                             Save(AdapterImage(kRateGreen, true), folder, kSelectedGreenImage, "BMP") &&
                             Save(AdapterImage(kRateYellow, true), folder, kSelectedYellowImage, "BMP") &&
                             Save(AdapterImage(kRateRed, true), folder, kSelectedRedImage, "BMP");
        return written ? 0 : 1;
    }
    // Any set other than ru reaching here is en.
    const Labels& labels = set == "ru" ? kRussian : kEnglish;
    // Each picture is written as <name>.png under the name given beside it; the large icon goes to
    // icon-256. As above, the first failed write skips the rest.
    bool written = Save(Background(labels, Menu::Network, View::Icon), folder, "172") &&
                   Save(Background(labels, Menu::Network, View::List), folder, "173") &&
                   Save(Background(labels, Menu::Configuration, View::None), folder, "150") &&
                   Save(Background(labels, Menu::Advanced, View::None), folder, "152") &&
                   Save(AboutButtonPicture(), folder, "157") && Save(AboutBackground(), folder, "174") &&
                   Save(CloseButtonPicture(false), folder, "175") && Save(CloseButtonPicture(true), folder, "176") &&
                   Save(Bullet(), folder, "194") &&
                   Save(ApplicationIcon(64), folder, "128") && Save(ApplicationIcon(256), folder, "icon-256") &&
                   Save(LinePiece(kHorizontalLinePicture, {true, true, false, false}), folder, "179") &&
                   Save(LinePiece(kVerticalLinePicture, {false, false, true, true}), folder, "180") &&
                   Save(Arrow(kUpArrowPicture, true, false), folder, "181") &&
                   Save(Arrow(kDownArrowPicture, false, false), folder, "182") &&
                   Save(LinePiece(kCrossJunctionPicture, {true, true, true, true}), folder, "187") &&
                   Save(LinePiece(kEndBothJunctionPicture, {true, false, true, true}), folder, "188") &&
                   Save(LinePiece(kEndUpperJunctionPicture, {true, false, true, false}), folder, "189") &&
                   Save(LinePiece(kTeeJunctionPicture, {true, true, true, false}), folder, "190") &&
                   Save(ChartGrid(), folder, "191") && Save(RowMarker(kRowMarkerPicture, false), folder, "205") &&
                   Save(RowMarker(kRowMarkerHotPicture, true), folder, "212") &&
                   Save(Arrow(kDownArrowHotPicture, false, true), folder, "214") &&
                   Save(Arrow(kUpArrowHotPicture, true, true), folder, "215") &&
                   Save(InfoButton(kInfoButtonHotPicture, labels.info, true), folder, "223") &&
                   Save(InfoButton(kInfoButtonPicture, labels.info, false), folder, "224") &&
                   Save(EmptyRemote(), folder, "227") &&
                   Save(Band(kSelectorRowBackground, Qt::white, kBody, false), folder, "232") &&
                   Save(Band(kSelectedAdapterBackground, kPanel, kBody, true), folder, "235");
    return written ? 0 : 1;
}
