#pragma once

#include "core/Secret.h"
#include "orchestration/SettingsValidation.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Ties the controls of a settings page to the fields of the settings copy: Load shows the fields, and
// every change by the operator goes into its field at once (numbers and required texts when the field
// is left, after their check), after which changed runs.
class TSettingsBinder final : public QObject
{
public:
    template <typename T> using Field = std::function<T&()>;
    using Changed = std::function<void()>;
    using ShowError = std::function<void(const QString& title, const QString& text)>;

    TSettingsBinder(QObject* parent, Changed changed, ShowError showError);

    void Check(QAbstractButton* box, Field<bool> field);
    void Text(QLineEdit* edit, Field<QString> field);
    void Text(QPlainTextEdit* edit, Field<QString> field);
    void Secret(QLineEdit* edit, Field<TSecret> field);
    // Left empty, the default comes back with a message.
    void Required(QLineEdit* edit, Field<QString> field, QString defaultText);
    // Checked when left: a wrong entry is corrected with a message.
    void Number(QLineEdit* edit, TNumberField kind, Field<std::int32_t> field);
    // The button with id n of the group stands for the value n.
    void Choice(QButtonGroup* group, std::function<int()> get, std::function<void(int)> set);
    // Entry n of the box stands for the value n + offset.
    void Choice(QComboBox* box, std::function<int()> get, std::function<void(int)> set, int offset = 0);

    void Load();

private:
    void Store(const std::function<void()>& store);

    Changed fChanged;
    ShowError fShowError;
    std::vector<std::function<void()>> fLoaders;
    bool fLoading = false;
};
