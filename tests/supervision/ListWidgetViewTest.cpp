// The pilot list keeping the panel's list widget in step through its view.

#include "widgets/ListWidgetView.h"

#include "platform/VirtualClock.h"
#include "supervision/UserList.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        texts << list.item(row)->text();
    }
    return texts;
}

TEST(ListWidgetViewTest, ShowsTheConnectedPilotsSortedAndSelectsByRow)
{
    QListWidget widget;
    TListWidgetView view(&widget);
    platform::VirtualClock clock;
    TUserList users(clock, &view);
    QStringList sent;
    users.SetOnSendTextToServer([&sent](const QString& text) { sent << text; });

    users.Connected(u"Tom"_s, u"7"_s);
    users.Connected(u"Ann"_s, u"8"_s);
    users.Connected(u"Bob"_s, u"9"_s);
    // Removing Ann, who sorts first, moves the others up, so row 1 below is Tom. Kicking the
    // selected row must therefore send his number, 7, and not that of a pilot who held the row
    // earlier.
    users.Disconnected(u"Ann"_s);
    EXPECT_EQ(Texts(widget), (QStringList{u"Bob"_s, u"Tom"_s}));

    EXPECT_EQ(view.firstSelected(), -1);
    widget.item(1)->setSelected(true);
    users.KickSelectUser();
    EXPECT_EQ(sent, QStringList{u".kick 7"_s});
    view.select(0);
    EXPECT_EQ(view.firstSelected(), 0);
    view.setItemText(0, u"Bobby"_s);
    EXPECT_EQ(view.itemText(0), u"Bobby"_s);
    // Row 99 lies past the two existing rows, so the item is appended as row 2.
    view.insertItem(99, u"Zed"_s);
    EXPECT_EQ(view.itemText(2), u"Zed"_s);

    // Stopping must also clear Zed, a row the pilot list never added itself.
    users.ServerStopped();
    EXPECT_EQ(widget.count(), 0);
}

} // namespace
