/*
 * Keeps pictures of one size and draws the link-status lamps. add scales a picture of another size
 * and emits changed after each append. createLampImages paints four rimmed lamps with a small
 * highlight and appends them in list order.
 */
#include "ImageList.h"

#include <QPainter>

ImageList::ImageList(QSize imageSize, QObject* parent) : QObject(parent), m_imageSize(imageSize) {}

void ImageList::add(const QPixmap& image) {
    // scaled keeps the default Qt::IgnoreAspectRatio, so a 32 x 16 picture is squeezed to 16 x 16
    // rather than letterboxed.
    m_images << (image.size() == m_imageSize ? image : image.scaled(m_imageSize));
    emit changed();
}

ImageList* createLampImages(QObject* parent) {
    auto* lamps = new ImageList(QSize(16, 16), parent);
    for (const QColor& colour : {QColor(Qt::black), QColor(0, 255, 0), QColor(Qt::yellow), QColor(Qt::red)}) {
        QPixmap lamp(16, 16);
        // A new QPixmap's contents are undefined, so it is cleared first to leave the corners
        // around the round lamp see-through.
        lamp.fill(Qt::transparent);
        QPainter painter(&lamp);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(LampRimColour, 1.5));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.drawEllipse(QRectF(5, 4.5, 4, 3));
        // Painting ends before add, so the list stores the finished lamp.
        painter.end();
        lamps->add(lamp);
    }
    return lamps;
}
