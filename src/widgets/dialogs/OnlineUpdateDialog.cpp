/*
 * Runs a version check behind a hidden window and shows that window only if the result is worth
 * showing. StartCheck hands the address to fCheck, whose OnFinished callback leads to ShowResult;
 * that reports through OnError or OnAfterCheck, then either fills the labels and shows the window
 * or has Dismiss free it. ProgramURL and the callbacks must be set before StartCheck.
 */
#include "widgets/dialogs/OnlineUpdateDialog.h"

#include "core/ProgramVersion.h"
#include "widgets/dialogs/ClickableLabel.h"
#include "widgets/dialogs/DialogPictures.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Blank fields from the version page, including those with only spaces, are shown as "unknown";
// other values pass unchanged.
QString OrUnknown(const QString& value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("unknown") : value;
}

} // namespace

TfrmOnlineUpdate::TfrmOnlineUpdate(QWidget* parent, const QString& ownVersion, const QString& caFile,
                                   TOpenWebPage openWebPage)
    : QDialog(parent), fCheck(ownVersion.isEmpty() ? ProgramFileVersion() : ownVersion, caFile),
      fOpenWebPage(std::move(openWebPage)), lbYourVersion(new QLabel(this)),
      lbOnlineVersion(new QLabel(this)), lbDate(new QLabel(this)), memNews(new QPlainTextEdit(this)),
      Label5(TClickableLabel::Link(QStringLiteral("Click here to download the new version!"), this))
{
    setObjectName(QStringLiteral("frmOnlineUpdate"));
    setWindowTitle(QStringLiteral("Online Versionscheck"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose);

    memNews->setReadOnly(true);
    memNews->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // ProgramURL is read at the click, not here, since callers set it only after construction.
    Label5->OnClick = [this] { fOpenWebPage(ProgramURL); };
    auto* picture = new QLabel(this);
    picture->setPixmap(PendrelLogo());
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &TfrmOnlineUpdate::close);

    auto* versions = new QFormLayout;
    versions->addRow(QStringLiteral("Your Version:"), lbYourVersion);
    versions->addRow(QStringLiteral("Current Version:"), lbOnlineVersion);
    versions->addRow(QStringLiteral("Updatedate:"), lbDate);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(versions, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label5);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Last version news:"), this));
    layout->addWidget(memNews, 1);
    layout->addLayout(bottom);
    setFixedSize(460, 360);

    fCheck.OnFinished = [this](const TOnlineVersionCheck::TResult& result) { ShowResult(result); };
}

void TfrmOnlineUpdate::StartCheck(const QString& updateUrl)
{
    fError.clear();
    // The link's visibility is settled here once, so a ProgramURL set later would not bring a
    // hidden link back.
    Label5->setVisible(!ProgramURL.trimmed().isEmpty());
    fCheck.StartCheck(updateUrl);
}

void TfrmOnlineUpdate::CheckAtStart(QWidget* mainWindow, const TServiceAddresses& addresses)
{
    // No pointer is kept: the window frees itself after the check or on closing, and the main
    // window, as its parent, frees it otherwise.
    auto* update = new TfrmOnlineUpdate(mainWindow);
    update->ProgramURL = addresses.ProgramDownloadUrl();
    update->StartCheck(addresses.VersionInformationUrl());
}

void TfrmOnlineUpdate::ShowResult(const TOnlineVersionCheck::TResult& result)
{
    fError = result.Error;
    if (!fError.isEmpty()) {
        if (OnError) {
            OnError(fError);
        }
        Dismiss();
        return;
    }
    // Called for an equal or older online version too, so the caller also learns that there is
    // nothing new. The window still exists at this point, as it does for OnError.
    if (OnAfterCheck) {
        OnAfterCheck(result.Higher, result.Information.OnlineVersion);
    }
    if (!result.Higher) {
        Dismiss();
        return;
    }
    lbYourVersion->setText(OrUnknown(fCheck.OwnVersion()));
    lbOnlineVersion->setText(OrUnknown(result.Information.OnlineVersion));
    lbDate->setText(OrUnknown(result.Information.Date));
    memNews->setPlainText(OrUnknown(result.Information.News));
    show();
}

void TfrmOnlineUpdate::Dismiss()
{
    // Never shown: there is nothing to close, only the window to free.
    hide();
    // ShowResult runs inside a callback of fCheck, a member of this window. Deleting at once would
    // destroy fCheck while its own code is still running, so the deletion waits for the event
    // loop.
    deleteLater();
}
