#pragma once

#include <QColor>
#include <QPixmap>

class QLabel;
class QWidget;

// The pictures of the small windows, drawn rather than shipped as files.
QPixmap PendrelLogo();
// The "Donate" button picture beside the donation text.
QPixmap DonationButton();
// The small mark before a link.
QPixmap LinkIcon(const QColor& color);

// Gives the window the white background of the program's information windows and returns a label
// with the logo for its layout.
QLabel* LogoOnWhite(QWidget* window);
