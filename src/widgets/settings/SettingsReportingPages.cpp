// The pages of what Pendrel tells those away from its window: notifications to webhook targets and the
// read-only status page.

#include "core/NotificationEvent.h"
#include "orchestration/ReportingSettings.h"
#include "web/MaskedUrl.h"
#include "web/StatusPageServer.h"
#include "widgets/settings/SettingsDialog.h"
#include "widgets/settings/SettingsLayout.h"
#include "widgets/settings/SettingsPages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The page works on one selected target whose index its lambdas share. List events call select,
// which loads the fields; edits go through target() straight into context.Config(), so that
// configuration must stay in place while the page lives.
QWidget* CreateNotificationsPage(TSettingsPageContext& context)
{
    TNotificationsConfig& notifications = context.Config().Notifications;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    context.Binder.Check(AddCheck(layout, u"Send notifications to webhook addresses"_s),
                         [&notifications]() -> bool& { return notifications.Enabled; });
    auto* targets = new QListWidget;
    targets->setObjectName(u"lstWebhookTargets"_s);
    layout->addWidget(targets);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QPushButton* add = AddButton(buttons, u"&Add"_s);
    QPushButton* remove = AddButton(buttons, u"&Delete"_s);
    buttons->addStretch();

    QGroupBox* selected = AddGroup(layout, u"Selected target"_s);
    auto* form = new QFormLayout(selected);
    // -1 means no target is selected. The index is on the heap because the lambdas run after this
    // function has returned, and their copies of the pointer must see the same value.
    auto selection = std::make_shared<int>(-1);
    auto* binder = new TSettingsBinder(page, [&dialog] { dialog.Changed(); }, dialog.ShowMessage);
    // Needs a selection that lies within Targets: the cast would turn -1 into a huge index. The
    // element is looked up anew on each call, so no reference is kept across adding or deleting.
    auto target = [&notifications, selection]() -> TWebhookTargetConfig& {
        return notifications.Targets[static_cast<std::size_t>(*selection)];
    };
    QLineEdit* url = AddPasswordRow(form, u"Address (URL)"_s);
    url->setObjectName(u"edWebhookUrl"_s);
    binder->Secret(url, [target]() -> TSecret& { return target().Url; });
    QLineEdit* textTemplate = AddRow(form, u"Text template"_s);
    textTemplate->setObjectName(u"edWebhookTemplate"_s);
    textTemplate->setPlaceholderText(u"empty: JSON body; e.g. %server%: %event% (%detail%)"_s);
    binder->Text(textTemplate, [target]() -> QString& { return target().Template; });
    auto* events = new QGridLayout;
    form->addRow(u"Events"_s, events);
    std::vector<std::pair<QCheckBox*, QString>> eventBoxes;
    int row = 0;
    for (const TNotificationKindInfo& info : NotificationKinds()) {
        auto* box = new QCheckBox(info.Description);
        box->setObjectName(u"chkEvent_"_s + info.Name);
        // Two boxes to a grid row, filled left to right: the fifth kind has row 4 and lands in
        // grid row 2, column 0.
        events->addWidget(box, row / 2, row % 2);
        ++row;
        eventBoxes.emplace_back(box, info.Name);
        // Uses clicked, which setChecked does not emit, so ticking the boxes in select does not
        // write back to the target or report a change.
        QObject::connect(box, &QCheckBox::clicked, page, [&dialog, target, selection, name = info.Name](bool on) {
            if (*selection >= 0) {
                ReportingSettings::SetWantsEvent(target(), name, on);
                dialog.Changed();
            }
        });
    }

    auto fill = [targets, &notifications, selection] {
        // Without the blocker, clear and setCurrentRow would emit currentRowChanged and run select
        // in the middle of rebuilding.
        const QSignalBlocker blocker(targets);
        targets->clear();
        for (const TWebhookTargetConfig& entry : notifications.Targets) {
            targets->addItem(entry.Url.isEmpty() ? u"(no address)"_s : MaskedUrl(entry.Url.Reveal()));
        }
        // The configuration may hold fewer targets than before: selection 2 with two rows left
        // becomes -1, and setCurrentRow(-1) leaves no row current.
        if (*selection >= targets->count()) {
            *selection = -1;
        }
        targets->setCurrentRow(*selection);
    };
    auto select = [&dialog, binder, selection, target, eventBoxes](int index) {
        *selection = index;
        // With -1 there is no target to read, so the fields keep their former contents; the
        // enabler below disables their group.
        if (index >= 0) {
            binder->Load();
            for (const auto& [box, name] : eventBoxes) {
                box->setChecked(ReportingSettings::WantsEvent(target(), name));
            }
        }
        dialog.Changed();
    };
    context.Refreshers.push_back(fill);
    QObject::connect(targets, &QListWidget::currentRowChanged, page, select);
    QObject::connect(add, &QPushButton::clicked, page, [&notifications, fill, select] {
        // select comes first so that fill finds the new index and marks its row; fill blocks
        // signals, so it does not select a second time.
        const int index = ReportingSettings::AddWebhookTarget(notifications);
        select(index);
        fill();
    });
    QObject::connect(remove, &QPushButton::clicked, page, [&notifications, selection, fill, select] {
        ReportingSettings::DeleteWebhookTarget(notifications, *selection);
        // After a deletion the old index would mean the following target: deleting 0 of three
        // makes the former second one number 0. The selection is therefore dropped before fill.
        select(-1);
        fill();
    });
    context.Enablers.push_back([targets, &notifications, add, remove, selected, selection](const TSettingsEnabling&) {
        // Between a change to Targets and the next fill, rows and targets can differ in number, so
        // the loop stops at the shorter. Texts are replaced in place, which keeps the current row.
        for (int i = 0; i < targets->count() && i < static_cast<int>(notifications.Targets.size()); ++i) {
            const TSecret& address = notifications.Targets[static_cast<std::size_t>(i)].Url;
            targets->item(i)->setText(address.isEmpty() ? u"(no address)"_s : MaskedUrl(address.Reveal()));
        }
        targets->setEnabled(notifications.Enabled);
        add->setEnabled(notifications.Enabled);
        remove->setEnabled(notifications.Enabled && *selection >= 0);
        selected->setEnabled(notifications.Enabled && *selection >= 0);
    });
    fill();
    return page;
}

// The fields are bound to context.Binder, as they edit one fixed record and depend on no
// selection.
QWidget* CreateStatusPagePage(TSettingsPageContext& context)
{
    TStatusPageConfig& status = context.Config().StatusPage;
    TSettingsBinder& binder = context.Binder;
    TfrmSettings& dialog = context.Dialog;
    auto* page = new QWidget;
    QVBoxLayout* layout = PageLayout(page);
    binder.Check(AddCheck(layout, u"Show the servers on a read-only web page"_s),
                 [&status]() -> bool& { return status.Enabled; });
    // The rows sit in a widget of their own so that one setEnabled covers them, while the check
    // box above can still turn the page on.
    auto* settings = new QWidget;
    layout->addWidget(settings);
    auto* form = new QFormLayout(settings);
    QLineEdit* address = AddRow(form, u"Address"_s);
    address->setObjectName(u"edStatusAddress"_s);
    address->setToolTip(u"127.0.0.1: this computer only. Any other address needs the access token."_s);
    binder.Required(address, [&status]() -> QString& { return status.Address; }, u"127.0.0.1"_s);
    QLineEdit* port = AddNumberRow(form, u"Port"_s);
    port->setObjectName(u"edStatusPort"_s);
    binder.Number(port, TNumberField::ServerPort, [&status]() -> std::int32_t& { return status.Port; });
    auto* tokenRow = new QHBoxLayout;
    auto* token = new QLineEdit;
    token->setObjectName(u"edStatusToken"_s);
    tokenRow->addWidget(token, 1);
    QPushButton* makeToken = AddButton(tokenRow, u"New token"_s);
    form->addRow(u"Access token"_s, tokenRow);
    binder.Secret(token, [&status]() -> TSecret& { return status.AccessToken; });
    QObject::connect(makeToken, &QPushButton::clicked, page, [&status, &dialog, token] {
        status.AccessToken = TStatusPageServer::NewAccessToken();
        token->setText(status.AccessToken.Reveal());
        dialog.Changed();
    });
    QLabel* problem = WarningLabel();
    problem->setObjectName(u"lblStatusPageProblem"_s);
    layout->addWidget(problem);
    layout->addStretch();
    context.Enablers.push_back([&status, settings, problem](const TSettingsEnabling&) {
        settings->setEnabled(status.Enabled);
        // Asked on each run, whether or not the page is enabled. An empty answer clears the label;
        // an answer of x reads "The page will not start: x."
        const QString text = ReportingSettings::StatusPageProblem(status);
        problem->setText(text.isEmpty() ? QString() : u"The page will not start: "_s + text + u'.');
    });
    return page;
}
