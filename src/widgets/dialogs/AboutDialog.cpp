/*
 * Builds a dialog of fixed size whose links, texts and donation picture all open web pages through
 * one function handed in by the caller. The constructor lays out the head and lets Links and
 * Thanks build the two groups below it. Each clickable label passes through PageLabel, which ties
 * it to its address and records it in fPageLabels. The version text is filled in only when the
 * dialog is shown.
 */
#include "widgets/dialogs/AboutDialog.h"

#include "core/ProgramVersion.h"
#include "widgets/WidgetFunctions.h"
#include "widgets/dialogs/ClickableLabel.h"
#include "widgets/dialogs/DialogPictures.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDonationText = QStringLiteral(
    "You can show your appreciation for Pendrel and support future development by donating! I strongly feel "
    "that Pendrel should remain free of charge as my gift to the online community.");

} // namespace

TfrmAbout::TfrmAbout(const TServiceAddresses& addresses, QWidget* parent, TOpenWebPage openWebPage)
    : QDialog(parent), fOpenWebPage(std::move(openWebPage)), lbVersion(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Pendrel"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Closing destroys the dialog, so it must be created with new, and callers must not use their
    // pointer after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* logo = LogoOnWhite(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    auto* donationText = PageLabel(new TClickableLabel(this), addresses.Donation);
    donationText->setText(kDonationText);
    donationText->setWordWrap(true);
    // Text and picture are separate labels with the same address, so a click on either opens the
    // same page.
    auto* donationButton = PageLabel(new TClickableLabel(this), addresses.Donation);
    donationButton->setPixmap(DonationButton());

    auto* head = new QGridLayout;
    // The logo spans both rows of the first column, beside the version above and the donation text
    // below.
    head->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(lbVersion, 0, 1, 1, 2);
    head->addWidget(donationText, 1, 1);
    head->addWidget(donationButton, 1, 2, Qt::AlignTop);
    head->setColumnStretch(1, 1);

    auto* close = new QPushButton(QStringLiteral("&Close this window"), this);
    // Enter presses this button and so closes the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &TfrmAbout::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Links(addresses));
    layout->addWidget(Thanks(addresses));
    layout->addLayout(buttons);
    setFixedSize(560, 520);
    // Comes last because it changes only the widgets that exist at that moment; a label added
    // afterwards would miss the fallback font.
    ApplyFallbackFont(this);
}

TClickableLabel* TfrmAbout::PageLabel(TClickableLabel* label, const QString& url)
{
    // The address is captured by value, since the caller's string need not live until the click.
    // Capturing this is fine because the labels are descendants of the dialog and go with it.
    label->OnClick = [this, url] { fOpenWebPage(url); };
    fPageLabels.append(label);
    return label;
}

QWidget* TfrmAbout::Links(const TServiceAddresses& addresses)
{
    auto* group = new QGroupBox(QStringLiteral("Important Websites"), this);
    auto* links = new QGridLayout(group);
    const auto addLink = [&](const QString& text, const QString& url, const QColor& iconColor) {
        // Read once, before the icon is added, so icon and text share a row. With rows 0 to 2 in
        // use the count is 3 and both go to row 3; reading it again after adding the icon would
        // put the text on row 4.
        const int row = links->rowCount();
        auto* icon = new QLabel(group);
        icon->setPixmap(LinkIcon(iconColor));
        links->addWidget(icon, row, 0);
        links->addWidget(PageLabel(TClickableLabel::Link(text, group), url), row, 1);
    };
    // The two icon colours tell the program's own pages from those about the simulator.
    const QColor own(0x3a, 0x7b, 0xd5);
    const QColor simulator(0x2e, 0x8b, 0x57);
    addLink(QStringLiteral("Click here for the Pendrel Website"), addresses.ProgramDownloadUrl(), own);
    addLink(QStringLiteral("Request features and report bugs here"), addresses.FeatureRequests, own);
    auto* separator = new QFrame(group);
    separator->setFrameShape(QFrame::HLine);
    // Spans the icon and text columns and takes up a row of its own, so the next addLink continues
    // below it.
    links->addWidget(separator, links->rowCount(), 0, 1, 2);
    addLink(QStringLiteral("Click here to go to the Condor homepage"), addresses.CondorHome, simulator);
    addLink(QStringLiteral("Condor Competition Center"), addresses.CompetitionCenter, simulator);
    addLink(QStringLiteral("Condor Club"), addresses.TaskDatabase, simulator);
    addLink(QStringLiteral("Condorsim - The great french community"), addresses.FrenchCommunity, simulator);
    links->setColumnStretch(1, 1);
    return group;
}

QWidget* TfrmAbout::Thanks(const TServiceAddresses& addresses)
{
    auto* group = new QGroupBox(QStringLiteral("Thank you"), this);
    auto* thanks = new QVBoxLayout(group);
    // Both paragraphs become clickable labels that lead to the same forum address.
    for (const QString& text :
         {QStringLiteral(
              "I want to thank all my friends from the Condor Community for all their hints, bug reports, "
              "help and support."),
          QStringLiteral("And last but not least I want to thank the Pendrel Beta Team.")}) {
        auto* label = PageLabel(new TClickableLabel(group), addresses.CondorForum);
        label->setText(text);
        label->setWordWrap(true);
        thanks->addWidget(label);
    }
    return group;
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // Set before the base class handles the event, so the label already holds the version when the
    // dialog appears.
    lbVersion->setText(QStringLiteral("Version: ") + ProgramFileVersion());
    QDialog::showEvent(event);
}
