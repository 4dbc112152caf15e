// A reader for the plain Windows bitmaps the game ships: uncompressed, with the 40-byte header, at 1, 4, 8, 24 or
// 32 bits a pixel. Qt reads any bitmap, but its first read of a picture looks through every image-format plugin
// installed, which cost the title window more than all of its pictures together.
#pragma once

#include <QByteArray>
#include <QImage>

// The pixels as Qt's own reader gives them (an 8-bit indexed image with the file's colour table for 1, 4 and 8
// bits, Format_RGB32 for 24 and 32), or a null image when the data is not a whole plain bitmap of those kinds.
QImage ReadPlainBmp(const QByteArray& data);
