#pragma once

#include "orchestration/FPLSettingsEditor.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The tabs of the flight plan editor's flight plan page: one control per setting of the flight plan's
// settings file with its switch image in front. A thin view on TFPLSettingsEditor: it shows the
// switches and values, hands every click and keystroke to the editor and shows what it answers.
class TFPLSettingsView final : public QWidget
{
public:
    explicit TFPLSettingsView(QWidget* parent = nullptr);

    // The editor to show; none empties nothing but switches every control off.
    void SetEditor(TFPLSettingsEditor* editor);
    // Shows the editor's switches and values again.
    void Refresh();

    // A switch or value changed.
    std::function<void()> OnChanged;
    std::function<void(const QString& title, const QString& text)> ShowMessage;
    std::function<bool(const QString& title, const QString& text)> AskYesNo;

    QTabWidget* Tabs() const { return fTabs; }

private:
    struct TBinding
    {
        TFPLSetting Setting;
        QLineEdit* Edit = nullptr;
        QCheckBox* Check = nullptr;
        QButtonGroup* Group = nullptr;
        std::vector<QWidget*> Others; // labels and buttons that follow the switch
    };

    QWidget* CreateServerTab();
    QWidget* CreateFlightTab();
    QWidget* CreateLogfileTab();
    QWidget* CreateCompetitionTab();
    QWidget* CreateTextTab();

    QToolButton* SwitchButton(TFPLSetting setting);
    QLineEdit* AddEdit(QGridLayout* grid, TFPLSetting setting, const QString& caption, const QString& unit = {});
    QCheckBox* AddCheck(QGridLayout* grid, TFPLSetting setting, const QString& caption);
    QButtonGroup* AddChoices(QGridLayout* grid, TFPLSetting setting, const QStringList& captions);
    QLabel* AddNote(QGridLayout* grid, TFPLSetting setting);
    QLineEdit* BindEdit(TFPLSetting setting, QLineEdit* edit);
    QCheckBox* BindCheck(TFPLSetting setting, QCheckBox* check);
    TBinding& Binding(TFPLSetting setting);
    void LeaveField(TFPLSetting setting);
    void Changed();
    void RefreshEvents();
    void ShowEvent();

    TFPLSettingsEditor* fEditor = nullptr;
    bool fRefreshing = false;
    QTabWidget* fTabs;
    std::map<TFPLSetting, TBinding> fBindings;
    std::map<TFPLSetting, QToolButton*> fSwitches;
    std::map<TFPLSetting, QLabel*> fNotes;
    QListWidget* lstEvents = nullptr;
    QToolButton* swEvent = nullptr;
    QLabel* lblEvent = nullptr;
    QPlainTextEdit* mmoEventText = nullptr;
};
