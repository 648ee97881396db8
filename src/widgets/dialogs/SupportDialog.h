#pragma once

#include "widgets/dialogs/WebPageOpener.h"

#include <QDialog>

class TClickableLabel;
class QPushButton;

// The appeal for donations shown once when the program is closed. It has no title-bar buttons and can
// be left only by its text or picture, which open the donation page, or by its button. It frees itself
// when closed.
class TfrmSupport final : public QDialog
{
public:
    explicit TfrmSupport(const QString& donationUrl, QWidget* parent = nullptr,
                         TOpenWebPage openWebPage = OpenInBrowser);

    TClickableLabel* DonationText() const { return lbText; }
    TClickableLabel* DonationPicture() const { return imgDonate; }
    QPushButton* CloseButton() const { return btnClose; }

    // Escape and the system's close command do not leave it.
    void reject() override {}

private:
    void Donate();

    QString fDonationUrl;
    TOpenWebPage fOpenWebPage;
    TClickableLabel* lbText;
    TClickableLabel* imgDonate;
    QPushButton* btnClose;
};
