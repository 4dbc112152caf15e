// The catalogue of the game's pictures, compiled into the program; nothing is read from disk.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include "forms/Picture.h"

// The picture of the given catalogue name (title1 title2 redblk blueblk orangeblk cyanblk greenblk pinkblk
// torvaneblk blankblk board border Image1 Image2 minimizeimage closeimage torvane mardle vextil1 vextil2);
// a null picture for any other name.
Picture LoadPicture(const QString& name);

// Reads and decodes the whole catalogue on a thread of its own, which the first LoadPicture waits for: the
// program asks for it before Qt starts, so the pictures are ready by the time its windows are made. Safe to
// call before a QApplication exists; a second call does nothing.
void ReadPicturesAhead();

// Every name LoadPicture knows, in catalogue order.
QStringList PictureNames();

// The application's 32 x 32 icon.
QIcon ApplicationIcon();
