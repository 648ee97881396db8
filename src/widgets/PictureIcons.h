#pragma once

#include "orchestration/Picture.h"

#include <QIcon>
#include <QString>

// The resource path of each picture of the menus, the toolbar, the tabs and the shutdown label.
QString PictureResource(TPicture picture);
QIcon PictureIcon(TPicture picture);
