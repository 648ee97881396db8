/*
 * Checks the list box selection helpers and the fallback font on live widgets.
 */
#include "widgets/WidgetFunctions.h"

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(WidgetFunctions, SelectedLinesOfAListBox)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    EXPECT_EQ(SelectedCount(&list), 0);
    EXPECT_EQ(FirstSelected(&list), -1);
    list.item(3)->setSelected(true);
    // Row 3 is selected before row 1, so the expected 1 shows that the lowest row counts, not the
    // earliest selection. Single selection mode would drop row 3 here.
    list.item(1)->setSelected(true);
    EXPECT_EQ(SelectedCount(&list), 2);
    EXPECT_EQ(FirstSelected(&list), 1);
    EXPECT_EQ(FirstSelected(nullptr), -1);
}

TEST(WidgetFunctions, FallbackFontReachesEveryControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outer = new QWidget;
    layout->addWidget(outer);
    // The label sits two levels below the window, so the font has to pass through outer.
    auto* inner = new QLabel(u"text"_s, outer);
    ApplyFallbackFont(&window);

    const bool hasCalibri = QFontDatabase::families().contains(u"Calibri"_s, Qt::CaseInsensitive);
    // With Calibri installed the default family must stay.
    const QString expected = hasCalibri ? QWidget().font().family() : u"Tahoma"_s;
    EXPECT_EQ(window.font().family(), expected);
    EXPECT_EQ(inner->font().family(), expected);
}
