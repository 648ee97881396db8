#pragma once

#include "orchestration/Picture.h"

#include <QIcon>
#include <QString>

// The resource path of each picture of the menus, the toolbar, the tabs and the shutdown label.
QString PictureResource(TPicture picture);
QIcon PictureIcon(TPicture picture);
// The program's own icon: its windows, the tray, the about box.
QIcon ProgramIcon();
// The pilot list's kick entry.
QIcon KickUserIcon();
