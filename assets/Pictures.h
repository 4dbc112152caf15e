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

// The whole catalogue read and decoded beside the window system's set-up, so that the pictures are ready by the
// time the windows are made. Made on the program's main thread before its QApplication, it is run once on a
// thread its maker owns; from its making until it has run, or is dropped without running, the first LoadPicture
// waits for it.
class PictureReadAhead {
public:
    PictureReadAhead();
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    void Run();

private:
    bool owner_ = false;  // false while another read-ahead is still to run
    bool ran_ = false;
};

// Every name LoadPicture knows, in catalogue order.
QStringList PictureNames();

// The application's 32 x 32 icon.
QIcon ApplicationIcon();
