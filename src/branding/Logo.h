#pragma once

#include <QByteArray>
#include <QImage>

// The program's logo: a dial with a flow wave across it and a pointer, an indicator on a pipe. The picture of any
// size and the scalable SVG are drawn from the same shapes, so the window, the about box and the desktop's icons
// show one logo. Neither needs a running application.
QImage drawLogo(int size);
QByteArray logoSvg();
