#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

// A list of same-sized pictures picked by index, which tells its users when its pictures change so they can repaint.
class ImageList : public QObject {
    Q_OBJECT

public:
    explicit ImageList(QSize imageSize, QObject* parent = nullptr);

    QSize imageSize() const { return m_imageSize; }
    int count() const { return static_cast<int>(m_images.size()); }
    // The picture at index; a null pixmap outside 0..count()-1.
    QPixmap image(int index) const { return m_images.value(index); }

    // Appends a picture (scaled to the list's size when it differs).
    void add(const QPixmap& image);

signals:
    void changed();

private:
    QSize m_imageSize;
    QList<QPixmap> m_images{};
};

// The rim of every lamp: a mid grey that stands out from a light bar and from a dark one, where a black lamp alone
// would vanish.
inline const QColor LampRimColour(0x84, 0x84, 0x84);

// The four 16 x 16 lamps of the link status, in the order black, lime, yellow, red.
ImageList* createLampImages(QObject* parent);
