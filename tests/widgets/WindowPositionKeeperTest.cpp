// A window taking its stored placement when it is made and keeping it when it closes.

#include "widgets/WindowPositionKeeper.h"

#include "core/IniDocument.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The temporary folder belongs to the fixture, so each test starts without a settings file, and
// the windows made one after another within a test share the same one.
class WindowPositionKeeperTest : public ::testing::Test
{
protected:
    // A window as the program makes one: named, sized by its design, then placed by its keeper.
    struct Window
    {
        // The keeper comes last: the object name matches the section that stored() reads, and a
        // resize after the keeper would overwrite the placement it has just restored.
        explicit Window(const QString& settingsFile)
        {
            widget.setObjectName(u"frmScheduler"_s);
            widget.resize(640, 480);
            keeper = std::make_unique<TWindowPositionKeeper>(settingsFile, &widget);
        }
        // Declared before the keeper, so it is destroyed after it and the keeper still finds its
        // window.
        QWidget widget;
        std::unique_ptr<TWindowPositionKeeper> keeper;
    };

    QString settingsFile() const { return fFolder.filePath(u"Pendrel.ini"_s); }
    // Reads the file afresh on each call, so the answer is what has reached the disk.
    QString stored(const QString& key) const
    {
        TIniDocument ini;
        ini.loadFromFile(settingsFile());
        return ini.readString(u"frmScheduler_Position"_s, key, u"<missing>"_s);
    }

    QTemporaryDir fFolder;
};

TEST_F(WindowPositionKeeperTest, AWindowReopensWhereItWasClosed)
{
    {
        Window first(settingsFile());
        first.widget.show();
        first.widget.setGeometry(50, 40, 500, 400);
        first.widget.close();
        // Checked while the keeper still lives, so the value comes from closing and not from its
        // destruction.
        EXPECT_EQ(stored(u"Top"_s), u"40"_s) << "stored when the window closes";
    }
    Window second(settingsFile());
    EXPECT_EQ(second.widget.geometry(), QRect(50, 40, 500, 400));
    EXPECT_FALSE(second.widget.isMaximized());
}

TEST_F(WindowPositionKeeperTest, AWindowClosedMaximisedReopensMaximisedAndRestoresToItsPlacement)
{
    {
        Window first(settingsFile());
        first.widget.show();
        first.widget.setGeometry(50, 40, 500, 400);
        first.widget.close();
    }
    {
        Window second(settingsFile());
        second.widget.showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(second.widget.isMaximized());
        // Goes with its keeper, without being closed first.
    }
    EXPECT_EQ(stored(u"Maximized"_s), u"1"_s);

    Window third(settingsFile());
    third.widget.show();
    QApplication::processEvents();
    EXPECT_TRUE(third.widget.isMaximized());
    third.widget.showNormal();
    QApplication::processEvents();
    // The placement of the first session has to survive the second one, which ended maximised.
    EXPECT_EQ(third.widget.geometry(), QRect(50, 40, 500, 400));
}

} // namespace
