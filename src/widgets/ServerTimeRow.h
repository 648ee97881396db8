#pragma once

#include "core/DateTime.h"
#include "supervision/ServerUnitView.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QMenu;
class QTimeEdit;
class QToolButton;

// The component names of one row, which the owner's code and tests know the controls by.
struct TServerTimeRowNames
{
    QString Picture;
    QString Mode;
    QString Time;
    QString Date;
    QString Button;
    QString Menu;
};

// A start or stop row of a server panel: the mode label with its picture, the time and date fields
// and the confirm button. It shows a TTimeRowDisplay and reports what the user does; the unit
// decides what follows.
class TServerTimeRow final : public QWidget
{
    Q_OBJECT

public:
    // `modes` are the captions the mode menu offers, the current one left out.
    TServerTimeRow(const TServerTimeRowNames& names, QStringList modes, QWidget* parent = nullptr);

    void Show(const TTimeRowDisplay& row);
    // The date field's date with the time field's time of day.
    TDateTime Moment() const;
    // Built anew each time it opens; none before that.
    QMenu* ModeMenu() const { return fMenu; }

signals:
    void buttonClicked();
    void modeChosen(const QString& mode);
    void momentEdited(TDateTime moment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openModeMenu();
    void showMoment(TDateTime moment);
    void showLook(const TTimeRowDisplay& row);

    QLabel* fPicture;
    QLabel* fMode;
    QTimeEdit* fTime;
    QDateEdit* fDate;
    QToolButton* fButton;
    QMenu* fMenu = nullptr;
    QString fMenuName;
    QStringList fModes;
    std::optional<TTimeRowDisplay> fShown;
};
