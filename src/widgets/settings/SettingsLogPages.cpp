// The pages of the race logs: what is written, where it is sent, the mail server and the file names.

#include "widgets/settings/SettingsDialog.h"
#include "widgets/settings/SettingsLayout.h"
#include "widgets/settings/SettingsPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the tab for the log mail and returns it without a parent; the caller's addTab takes it
// over. The accessors return references into the configuration, so the binder can read and write
// the field through one function. They capture c by reference, which means the configuration has
// to outlive the bindings.
QWidget* CreateMailTab(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* recipients = AddRow(form, u"Recipient(s):"_s);
    recipients->setToolTip(u"Separate more than one address with semicolons."_s);
    context.Binder.Text(recipients, [&c]() -> QString& { return c.Logfile.EmailConfig.Recipient; });
    context.Binder.Text(AddRow(form, u"Subject:"_s), [&c]() -> QString& { return c.Logfile.Subject; });
    QGroupBox* attach = AddGroup(layout, u"Add the logs in the email:"_s);
    auto* attachLayout = new QVBoxLayout(attach);
    // The radio ids 0, 1 and 2 are the values of AttachmentUse, so "in the text" is stored as 1. A
    // new choice belongs at the end, or settings already saved would change their meaning.
    context.Binder.Choice(
        AddRadios(attachLayout, {u"as a attachment"_s, u"in the text"_s, u"as a attachment and in the text"_s}),
        [&c] { return c.Logfile.AttachmentUse; }, [&c](int value) { c.Logfile.AttachmentUse = value; });
    layout->addStretch();
    return tab;
}

} // namespace

// The FTP account rows shared by the log delivery and the magic file.
void AddFtpAccountRows(TSettingsBinder& binder, QBoxLayout* layout, TFTPConfig& ftp)
{
    auto* form = new QFormLayout;
    layout->addLayout(form);
    binder.Text(AddRow(form, u"FTP Server:"_s), [&ftp]() -> QString& { return ftp.Server; });
    QLineEdit* login = AddRow(form, u"Login:"_s);
    // The user name is a TSecret and therefore needs Secret instead of Text. The echo mode is set
    // after the binding, so it holds whatever mode the binding leaves behind.
    binder.Secret(login, [&ftp]() -> TSecret& { return ftp.Username; });
    // The account name is no secret on screen.
    login->setEchoMode(QLineEdit::Normal);
    binder.Secret(AddPasswordRow(form, u"Password:"_s), [&ftp]() -> TSecret& { return ftp.Password; });
    binder.Check(AddCheck(layout, u"Use passive FTP mode"_s), [&ftp]() -> bool& { return ftp.Passive; });
    // A second form puts the directory below the check box, which sits in the outer layout between
    // the two forms.
    auto* directory = new QFormLayout;
    layout->addLayout(directory);
    binder.Text(AddRow(directory, u"FTP Directory:"_s), [&ftp]() -> QString& { return ftp.RemoteDirectory; });
}

// Builds the page from a master check box and one container with everything that depends on it.
// Settings are bound as the controls are made; the enabler registered at the end decides which of
// them can be used.
QWidget* CreateLogfilePage(TSettingsPageContext& context)
{
    TConfiguration& c = context.Config();
    TSettingsBinder& binder = context.Binder;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    binder.Check(AddCheck(layout, u"Save Pendrel &logfile"_s), [&c]() -> bool& { return c.Logfile.UseLogfiles; });
    // The check box above stays outside this container. Inside it, switching the log off would
    // also disable the box needed to switch it on again.
    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(options);
    binder.Check(AddCheck(optionsLayout, u"Save events only"_s), [&c]() -> bool& { return c.Logfile.SaveEventsOnly; });
    binder.Check(AddCheck(optionsLayout, u"Save as CSV"_s), [&c]() -> bool& { return c.Logfile.SaveAsCSV; });
    binder.Check(AddCheck(optionsLayout, u"Don't save empty logs (no user connected)"_s),
                 [&c]() -> bool& { return c.Logfile.DontSaveEmptyLogfiles; });
    auto* checkRow = new QHBoxLayout;
    optionsLayout->addLayout(checkRow);
    binder.Check(AddCheck(checkRow, u"Check Server on serverlist for"_s),
                 [&c]() -> bool& { return c.Logfile.UseCheckServerListForServer; });
    auto* checkName = new QLineEdit;
    checkRow->addWidget(checkName, 1);
    binder.Text(checkName, [&c]() -> QString& { return c.Logfile.CheckServerListForServer; });
    QGroupBox* send = AddGroup(optionsLayout, u"Send"_s);
    auto* sendLayout = new QVBoxLayout(send);
    // SendOption is a byte, so the ids 0 to 3 are cast both ways. Id 1 is mail, 2 is FTP and 3 is
    // both; the order of the captions has to keep that.
    binder.Choice(AddRadios(sendLayout, {u"Don't send the logfile to email or ftp account"_s,
                                         u"Send the logfile to the Email account"_s,
                                         u"Send the logfile to the FTP account"_s,
                                         u"Send the logfile to the Email and FTP account"_s}),
                  [&c] { return static_cast<int>(c.Logfile.SendOption); },
                  [&c](int value) { c.Logfile.SendOption = static_cast<std::uint8_t>(value); });
    auto* tabs = new QTabWidget;
    QWidget* mail = CreateMailTab(context);
    auto* ftp = new QWidget;
    // Creating the layout with ftp as its parent installs it there, so the rows added by
    // AddFtpAccountRows become children of the tab.
    AddFtpAccountRows(binder, new QVBoxLayout(ftp), c.Logfile.FTPConfig);
    tabs->addTab(mail, u"Email Settings"_s);
    tabs->addTab(ftp, u"FTP Settings"_s);
    optionsLayout->addWidget(tabs);
    // Disabling a parent in Qt also disables its children, whatever their own flag says. With
    // LogOptions false and MailSettings true the mail tab therefore stays off. Disabling mail or
    // ftp greys only the contents; the tab itself can still be selected. The captured pointers are
    // valid only as long as the page exists.
    context.Enablers.push_back([options, checkName, mail, ftp](const TSettingsEnabling& on) {
        options->setEnabled(on.LogOptions);
        checkName->setEnabled(on.CheckServerListName);
        mail->setEnabled(on.MailSettings);
        ftp->setEnabled(on.FtpSettings);
    });
    return page;
}

// Edits the same EmailConfig as the mail tab of the log page, but other fields: the recipient is
// bound there, the server and the account here.
QWidget* CreateEmailServerPage(TSettingsPageContext& context)
{
    TEmailConfig& mail = context.Config().Logfile.EmailConfig;
    TSettingsBinder& binder = context.Binder;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    binder.Text(AddRow(form, u"SMTP Server:"_s), [&mail]() -> QString& { return mail.SMTPServer; });
    QLineEdit* port = AddNumberRow(form, u"Port:"_s);
    port->setObjectName(u"edMailPort"_s);
    binder.Number(port, TNumberField::MailPort, [&mail]() -> std::int32_t& { return mail.Port; });
    binder.Check(AddCheck(layout, u"Use TSL"_s), [&mail]() -> bool& { return mail.UseTSL; });
    auto* account = new QFormLayout;
    layout->addLayout(account);
    QLineEdit* login = AddRow(account, u"Login:"_s);
    binder.Secret(login, [&mail]() -> TSecret& { return mail.Username; });
    // Shows the login in plain text, set after Secret for the same reason as in AddFtpAccountRows.
    login->setEchoMode(QLineEdit::Normal);
    binder.Secret(AddPasswordRow(account, u"Password:"_s), [&mail]() -> TSecret& { return mail.Password; });
    binder.Text(AddRow(account, u"Your Email Address:"_s), [&mail]() -> QString& { return mail.OwnAddress; });
    binder.Text(AddRow(account, u"HeloName:"_s), [&mail]() -> QString& { return mail.HeloName; });
    return page;
}

// Binds the two file name patterns and lists the variables they may contain. Required, unlike
// Text, is also given the name from the default configuration.
QWidget* CreateFilenamePage(TSettingsPageContext& context)
{
    TLogfileConfig& log = context.Config().Logfile;
    const TLogfileConfig& defaults = context.Editor.Settings().DefaultConfig().Logfile;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* filename = AddRow(form, u"Logfile Filename:"_s);
    filename->setObjectName(u"edLogFilename"_s);
    context.Binder.Required(filename, [&log]() -> QString& { return log.Filename; }, defaults.Filename);
    context.Binder.Required(AddRow(form, u"Pendrel Raceresult Filename:"_s),
                            [&log]() -> QString& { return log.RaceResultFile; }, defaults.RaceResultFile);
    QGroupBox* variables = AddGroup(layout, u"Filename variables"_s);
    auto* variablesLayout = new QVBoxLayout(variables);
    for (const QString& line :
         {u"<SERVERNAME> = Public server name"_s, u"<DISPLAYNAME> = Internal server name"_s,
          u"<STARTDATE> = Date of the start of the currect flightplan (UTC)"_s,
          u"<STARTTIME> = Time of the start of the currect flightplan (UTC)"_s, u"<DATE> = Current date (UTC)"_s,
          u"<TIME> = Current time (UTC)"_s, u"<FPL> = Filename of the used flightplan"_s,
          u"<RACENUMBER> = Number of the race"_s}) {
        // The labels have no text format set, so Qt guesses it. These lines stay plain because the
        // words in brackets are no HTML tags known to Qt; a variable called <B> would be taken for
        // markup and vanish from the label.
        variablesLayout->addWidget(new QLabel(line));
    }
    return page;
}
