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

// Every name LoadPicture knows, in catalogue order.
QStringList PictureNames();

// The application's 32 x 32 icon.
QIcon ApplicationIcon();
