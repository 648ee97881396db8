/*
 * Builds the donation window in the constructor and gives it two ways out. A click on the text or
 * on the picture runs Donate, which hands the stored address to the page opener and then accepts;
 * the button accepts without opening a page. The opener is passed in as a function, so the window
 * itself does not depend on a browser.
 */
#include "widgets/dialogs/SupportDialog.h"

#include "widgets/WidgetFunctions.h"
#include "widgets/dialogs/ClickableLabel.h"
#include "widgets/dialogs/DialogPictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSupport::TfrmSupport(const QString& donationUrl, QWidget* parent, TOpenWebPage openWebPage)
    : QDialog(parent), fDonationUrl(donationUrl), fOpenWebPage(std::move(openWebPage)),
      lbText(new TClickableLabel(this)), imgDonate(new TClickableLabel(this)),
      btnClose(new QPushButton(QStringLiteral("&Close this window"), this))
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Please support Pendrel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the object, so it has to be created with new, and a pointer to it must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* logo = LogoOnWhite(this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setWordWrap(true);
    lbText->setTextFormat(Qt::RichText);
    lbText->setText(
        QStringLiteral("You can show your appreciation for Pendrel and support future development by "
                       "donating!<br><font color=\"#800000\">I strongly feel that Pendrel should "
                       "remain free of charge as my gift to the online community.</font>"));
    lbText->OnClick = [this] { Donate(); };
    imgDonate->setObjectName(QStringLiteral("imgDonate"));
    imgDonate->setPixmap(DonationButton());
    imgDonate->OnClick = [this] { Donate(); };
    btnClose->setDefault(true);
    // Bound to accept because reject is overridden to do nothing and would leave the window open.
    connect(btnClose, &QPushButton::clicked, this, &TfrmSupport::accept);

    auto* body = new QGridLayout;
    body->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    body->addWidget(lbText, 0, 1);
    body->addWidget(imgDonate, 1, 1, Qt::AlignHCenter);
    body->addWidget(new QLabel(QStringLiteral("Thank you very much."), this), 2, 1);
    body->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    setFixedSize(500, 260);
    ApplyFallbackFont(this);
}

void TfrmSupport::Donate()
{
    // The page is opened before accept, which closes the window and so starts its deletion.
    fOpenWebPage(fDonationUrl);
    accept();
}
