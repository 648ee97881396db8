#pragma once

#include "settings/ServiceAddresses.h"
#include "widgets/dialogs/WebPageOpener.h"

#include <QDialog>

class QLabel;
class TClickableLabel;

// The about box: the program's version, the donation appeal and the links to the program's and the
// simulator's web sites. It frees itself when closed.
class TfrmAbout final : public QDialog
{
public:
    explicit TfrmAbout(const TServiceAddresses& addresses, QWidget* parent = nullptr,
                       TOpenWebPage openWebPage = OpenInBrowser);

    QLabel* VersionLabel() const { return lbVersion; }
    // Every text and picture that opens a page, in the order shown.
    const QList<TClickableLabel*>& PageLabels() const { return fPageLabels; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TClickableLabel* PageLabel(TClickableLabel* label, const QString& url);
    QWidget* Links(const TServiceAddresses& addresses);
    QWidget* Thanks(const TServiceAddresses& addresses);

    TOpenWebPage fOpenWebPage;
    QLabel* lbVersion;
    QList<TClickableLabel*> fPageLabels;
};
