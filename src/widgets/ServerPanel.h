#pragma once

#include "flightplans/TaskList.h"
#include "supervision/ServerUnitView.h"
#include "widgets/ListWidgetView.h"
#include "widgets/PlainTextMemoView.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QVBoxLayout;
class TServerTimeRow;

// The panel of one supervision unit on its tab: what the unit shows, the two memos, the pilot and
// flight-plan lists and the start and stop rows. It holds no rule: it draws what the unit hands it
// and passes the user's input on as signals, which the unit's owner connects.
class TServerPanel final : public QWidget, public TServerUnitView
{
    Q_OBJECT

public:
    explicit TServerPanel(QWidget* parent = nullptr);
    ~TServerPanel() override;

    // Sets only what changed since the last display: it comes every second for every server.
    void ShowDisplay(const TServerUnitDisplay& display) override;
    TMemoView& StatusMemo() override { return fStatusMemoView; }
    TMemoView& ServerOutputMemo() override { return fServerOutputMemoView; }
    TListBoxView& PilotList() override { return fPilotView; }
    TListBoxView& FlightPlanList() override { return fFlightPlanView; }
    int UpperPanelHeight() const override;
    void SetUpperPanelHeight(int height) override;

    // The line to send texts to the server, built elsewhere; the panel takes it over and enables it
    // as the display says.
    void SetSendLine(QWidget* sendLine);

    // How each flight plan's line looks, asked whenever it is drawn; the list's own look without it.
    void SetFlightPlanLineLook(std::function<TTaskLineLook(int row, bool selected)> look);

    QListWidget* PilotListWidget() const { return fPilots; }
    QListWidget* FlightPlanListWidget() const { return fFlightPlans; }

signals:
    void startButtonClicked();
    void stopButtonClicked();
    void startModeChosen(const QString& mode);
    void stopModeChosen(const QString& mode);
    void startMomentEdited(TDateTime moment);
    void stopMomentEdited(TDateTime moment);
    // The user selected another flight plan, or pressed a key or a mouse button on the list.
    void flightPlanSelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createUpperPanel();
    QWidget* createLowerPanel();
    QWidget* createFieldRows();
    QWidget* createTimeRows();
    QStatusBar* createStatusBar();
    void showFields(const TServerUnitDisplay* old, const TServerUnitDisplay& display);
    void showStatusPanels(const TServerUnitDisplay* old, const TServerUnitDisplay& display);
    void selectLineUnderPointer(QListWidget* list, const QPoint& position);
    void ApplyUpperPanelHeight(int height);

    QPlainTextEdit* fStatusMemo;
    QPlainTextEdit* fServerOutputMemo;
    TPlainTextMemoView fStatusMemoView;
    TPlainTextMemoView fServerOutputMemoView;
    QLabel* fUsersLabel;
    QListWidget* fPilots;
    QListWidget* fFlightPlans;
    TListWidgetView fPilotView;
    TListWidgetView fFlightPlanView;
    QSplitter* fSplitter;
    QLineEdit* fGameTime;
    QLineEdit* fServerStatus;
    QLineEdit* fEstimatedTime;
    QLabel* fJoinLabel;
    QLineEdit* fJoinTime;
    QLineEdit* fLeader;
    QLineEdit* fTaskDistance;
    QLineEdit* fDistanceFlown;
    QVBoxLayout* fSendLineSlot;
    QWidget* fSendLine = nullptr;
    TServerTimeRow* fStartRow;
    TServerTimeRow* fStopRow;
    QStatusBar* fStatusBar;
    std::array<QLabel*, 5> fStatusPanels{};
    std::optional<TServerUnitDisplay> fShown;
    std::optional<int> fPendingUpperHeight;
};
