/*
 * Lets the settings dialog create its pages without knowing the controls on them. The builders
 * share one signature: they take the TSettingsPageContext, through which a page reaches the
 * settings, the binders and the callback lists, and return the page widget. AddFtpAccountRows
 * instead fills a layout its caller already has, for whichever TFTPConfig it is given.
 */
#pragma once

struct TFTPConfig;
struct TSettingsPageContext;
class QBoxLayout;
class QWidget;
class TSettingsBinder;

// The pages of the settings dialog, one builder each.
QWidget* CreateProgramPage(TSettingsPageContext& context);
QWidget* CreateServersPage(TSettingsPageContext& context);
QWidget* CreateServerPage(TSettingsPageContext& context);
QWidget* CreateFlightplanPage(TSettingsPageContext& context);
QWidget* CreateLogfilePage(TSettingsPageContext& context);
QWidget* CreateEmailServerPage(TSettingsPageContext& context);
QWidget* CreateFilenamePage(TSettingsPageContext& context);
QWidget* CreateAutomaticTextPage(TSettingsPageContext& context);
QWidget* CreateBadWordsPage(TSettingsPageContext& context);
QWidget* CreateKickingPage(TSettingsPageContext& context);
QWidget* CreateClosingPage(TSettingsPageContext& context);
QWidget* CreateSchedulerPage(TSettingsPageContext& context);
QWidget* CreateMagicFilePage(TSettingsPageContext& context);
QWidget* CreateCondorClubPage(TSettingsPageContext& context);
QWidget* CreateServerlistPage(TSettingsPageContext& context);
QWidget* CreateNotificationsPage(TSettingsPageContext& context);
QWidget* CreateStatusPagePage(TSettingsPageContext& context);
QWidget* CreateAdvancedPage(TSettingsPageContext& context);
// Has the same signature as the others, although its page is fixed text and binds nothing.
QWidget* CreateVariablesHelpPage(TSettingsPageContext& context);

// The rows of an FTP account: server, login, password, passive mode, directory.
void AddFtpAccountRows(TSettingsBinder& binder, QBoxLayout* layout, TFTPConfig& ftp);
