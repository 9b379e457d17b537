/*
 * Keeps the logo as one set of shapes on a unit square and renders it two ways: painted into a
 * square image of any side, or written as SVG text on 100 by 100 units. Both read the same
 * colours, points and pen widths, so the two outputs cannot drift apart.
 */
#include "Logo.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace {

// The shapes on a square of side 1.
const QColor orange(0xff, 0x80, 0x00);
const QColor dialFill(0x10, 0x30, 0xa0);
const QColor white(0xff, 0xff, 0xff);
constexpr QRectF dial(0.08, 0.08, 0.84, 0.84);
constexpr qreal dialPen = 0.06;
constexpr QPointF waveFrom(0.18, 0.55);
constexpr QPointF waveControl1(0.35, 0.30);
constexpr QPointF waveControl2(0.50, 0.80);
constexpr QPointF waveTo(0.82, 0.45);
constexpr qreal wavePen = 0.07;
constexpr QPointF pointerFrom(0.5, 0.5);
constexpr QPointF pointerTo(0.68, 0.24);
constexpr qreal pointerPen = 0.05;

// The SVG is laid out on 100 x 100 units.
QString svgNumber(qreal unit) {
    // Six significant digits keep floating-point residue out of the text; 0.84 / 2 becomes "42".
    return QString::number(unit * 100, 'g', 6);
}

} // namespace

QImage drawLogo(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A transparent start leaves the corners outside the dial see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size makes the unit coordinates and pen widths grow with the image; at size 64
    // the dial spans 5.12 to 58.88 pixels.
    painter.scale(size, size);
    painter.setPen(QPen(orange, dialPen));
    painter.setBrush(dialFill);
    painter.drawEllipse(dial);
    QPainterPath wave;
    wave.moveTo(waveFrom);
    wave.cubicTo(waveControl1, waveControl2, waveTo);
    painter.setPen(QPen(white, wavePen, Qt::SolidLine, Qt::RoundCap));
    // Without clearing the brush the open wave path would be filled with the dial colour.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    painter.setPen(QPen(orange, pointerPen, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(pointerFrom, pointerTo);
    return image;
}

QByteArray logoSvg() {
    const QString svg = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <ellipse cx="%1" cy="%2" rx="%3" ry="%4" fill="%5" stroke="%6" stroke-width="%7"/>
  <path d="M %8 %9 C %10 %11 %12 %13 %14 %15" fill="none" stroke="%16" stroke-width="%17" stroke-linecap="round"/>
  <line x1="%18" y1="%19" x2="%20" y2="%21" stroke="%6" stroke-width="%22" stroke-linecap="round"/>
</svg>
)");
    // The arguments fill %1 to %22 in order; %6 appears twice, so the dial's rim and the pointer
    // share the orange stroke.
    return svg
        .arg(svgNumber(dial.center().x()), svgNumber(dial.center().y()), svgNumber(dial.width() / 2),
             svgNumber(dial.height() / 2), dialFill.name(), orange.name(), svgNumber(dialPen), svgNumber(waveFrom.x()),
             svgNumber(waveFrom.y()), svgNumber(waveControl1.x()), svgNumber(waveControl1.y()),
             svgNumber(waveControl2.x()), svgNumber(waveControl2.y()), svgNumber(waveTo.x()), svgNumber(waveTo.y()),
             white.name(), svgNumber(wavePen), svgNumber(pointerFrom.x()), svgNumber(pointerFrom.y()),
             svgNumber(pointerTo.x()), svgNumber(pointerTo.y()), svgNumber(pointerPen))
        .toUtf8();
}
