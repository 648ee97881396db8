#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QVBoxLayout;
class QWidget;

// Small builders that give the settings pages one look.
QVBoxLayout* PageLayout(QWidget* page);
QCheckBox* AddCheck(QBoxLayout* layout, const QString& caption);
QGroupBox* AddGroup(QBoxLayout* layout, const QString& caption);
// A narrow line for a number.
QLineEdit* NumberEdit();
QLineEdit* AddRow(QFormLayout* form, const QString& caption);
QLineEdit* AddPasswordRow(QFormLayout* form, const QString& caption);
QLineEdit* AddNumberRow(QFormLayout* form, const QString& caption, const QString& unit = QString());
// Radio buttons with the ids 0, 1, … in caption order.
QButtonGroup* AddRadios(QBoxLayout* layout, const QStringList& captions);
QPushButton* AddButton(QBoxLayout* layout, const QString& caption);
// The line that says why controls are off, in red.
QLabel* WarningLabel();
