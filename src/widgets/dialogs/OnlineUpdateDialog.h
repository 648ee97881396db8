#pragma once

#include "settings/ServiceAddresses.h"
#include "web/OnlineVersionCheck.h"
#include "widgets/dialogs/WebPageOpener.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class TClickableLabel;

// Checks the maker's version page and, only when it publishes a newer version, shows both versions, the
// date, the news and a link to the download page. Created hidden, one check per window; the window frees
// itself when the check ends without news or when it is closed.
//
//     auto* update = new TfrmOnlineUpdate(mainWindow);
//     update->ProgramURL = addresses.ProgramDownloadUrl();
//     update->StartCheck(addresses.VersionInformationUrl());
class TfrmOnlineUpdate final : public QDialog
{
public:
    explicit TfrmOnlineUpdate(QWidget* parent, const QString& ownVersion = {}, const QString& caFile = {},
                              TOpenWebPage openWebPage = OpenInBrowser);

    // The download page the link opens; empty hides the link.
    QString ProgramURL;
    // After a successful check: whether the online version is higher, and that version.
    std::function<void(bool higher, const QString& onlineVersion)> OnAfterCheck;
    std::function<void(const QString& errorText)> OnError;

    void StartCheck(const QString& updateUrl);
    // The check at start-up: a window only when a newer version is published.
    static void CheckAtStart(QWidget* mainWindow, const TServiceAddresses& addresses);
    const QString& Error() const { return fError; }

    QLabel* YourVersionLabel() const { return lbYourVersion; }
    QLabel* OnlineVersionLabel() const { return lbOnlineVersion; }
    QLabel* DateLabel() const { return lbDate; }
    QPlainTextEdit* News() const { return memNews; }
    TClickableLabel* DownloadLink() const { return Label5; }

private:
    void ShowResult(const TOnlineVersionCheck::TResult& result);
    void Dismiss();

    TOnlineVersionCheck fCheck;
    TOpenWebPage fOpenWebPage;
    QString fError;
    QLabel* lbYourVersion;
    QLabel* lbOnlineVersion;
    QLabel* lbDate;
    QPlainTextEdit* memNews;
    TClickableLabel* Label5;
};
