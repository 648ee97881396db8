#pragma once

#include "scheduler/SchedulerEditor.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace platform {
class Clock;
}
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class TWindowPositionKeeper;

// The editor of the scheduler file: the task list at the top and the three pages of the selected task
// below it. A thin view on TSchedulerEditor: it shows the rows and the pages' values, hands every
// change of a control to the editor and shows the faults it answers with.
class TfrmScheduler final : public QWidget
{
public:
    // configFile: the main settings file; the scheduler file lies beside it. servers: the display names
    // of the servers whose folder holds the server program.
    TfrmScheduler(const QString& configFile, const QStringList& servers, const platform::Clock& clock,
                  bool encodePasswords, QWidget* parent = nullptr);
    ~TfrmScheduler() override;

    // Raised after the window wrote the scheduler file.
    std::function<void()> OnSave;
    // How the window talks to the operator; message boxes and file choosers unless a test replaces them.
    std::function<void(const QString& text)> ShowError;
    std::function<bool(const QString& text)> AskYesNo;
    // An empty name gives up.
    std::function<QString(bool forSaving)> ChooseSchedulerFile;

    TSchedulerEditor& Editor() { return fEditor; }
    QTabWidget* Pages() const { return pgcEdit; }
    QTreeWidget* Tasks() const { return vstTasks; }
    // Leaves without writing anything.
    void Cancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateAppointmentPage();
    QWidget* CreateSeriesPage();
    QWidget* CreateDailyWeeklyPages(QStackedWidget* stack);
    QWidget* CreateMonthlyPage();
    QWidget* CreateYearlyPage();
    QWidget* CreateEndBox();
    QWidget* CreateActionPage();
    QWidget* CreateFlightPage();
    QWidget* CreateChoicePage(QButtonGroup*& group, const QString& objectName,
                              const std::array<QString, 2>& captions, const std::array<QString, 2>& names);
    QWidget* CreateButtons();
    void ConnectEdits();

    void ShowRows();
    void Refill();
    void Collect();
    void ShowFault(const TFormFault& fault);
    void ApplyEnabling();
    void SelectRow(int row);
    void ImportFile();
    void ExportFile();
    void ClearAllTasks();

    TSchedulerEditor fEditor;
    std::unique_ptr<TWindowPositionKeeper> fWindowPosition;
    bool fLoading = false;
    bool fCancelled = false;
    bool fClosed = false;

    QTreeWidget* vstTasks;
    QTabWidget* pgcEdit;
    // Appointment
    QComboBox* cbbServer;
    QLabel* lblUnknownServer;
    QLineEdit* edtSummary;
    QDateEdit* dtpDateStart;
    QTimeEdit* dtpTimeStart;
    QCheckBox* chkSerie;
    QLabel* lblNextStart;
    // Series Settings
    QButtonGroup* fPattern;
    QStackedWidget* pcSeries;
    QLineEdit* edtZahl1;
    QLineEdit* edtZahl11;
    std::array<QCheckBox*, 7> fWeekdays{};
    QButtonGroup* fMonthlyForm;
    QLineEdit* edtZahl12;
    QLineEdit* edtZahl2;
    QComboBox* cbbWann;
    QComboBox* cbbTag;
    QLineEdit* edtZahl3;
    QButtonGroup* fYearlyForm;
    QLineEdit* edtZahl;
    QComboBox* cbbMonth1;
    QComboBox* cbbWann1;
    QComboBox* cbbTag1;
    QComboBox* cbbMonth2;
    QButtonGroup* fEnd;
    QLineEdit* edtEndsTermin;
    QDateEdit* dtpEndsDate;
    QLineEdit* edtAlreadyRun;
    // Action
    QComboBox* cbbAction;
    QStackedWidget* pcActionDetails;
    QButtonGroup* fFileSource;
    QStackedWidget* pcFlightSource;
    QLineEdit* edtFlightFilename;
    QLineEdit* edtServer;
    QLineEdit* edtFTPLogin;
    QLineEdit* edtFTPPassword;
    QCheckBox* chkPassiveFTP;
    QLineEdit* edtFTPFile;
    QCheckBox* chkLeaveServerRunning;
    QCheckBox* chkOverridePassword;
    QLineEdit* edtOverridePassword;
    QButtonGroup* fCloseMode;
    QButtonGroup* fShutdownMode;
    QLineEdit* edtNewServername;
    QButtonGroup* fMultiMode;
    QLineEdit* edtCMRunOthersWhen;
    QLineEdit* edtSayText;
    // Buttons
    QPushButton* btnNew;
    QPushButton* btnDuplicate;
    QPushButton* btnDelete;
    QPushButton* btnClear;
    QPushButton* btnImport;
    QPushButton* btnExport;
    QPushButton* btnCancel;
    QPushButton* btnClose;
};
