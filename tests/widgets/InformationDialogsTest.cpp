// The about box, the support dialog and the file-name variables: their texts, and which page each
// click opens.

#include "DialogTestSupport.h"
#include "core/ProgramVersion.h"
#include "widgets/dialogs/AboutDialog.h"
#include "widgets/dialogs/ClickableLabel.h"
#include "widgets/dialogs/EnterPortDialog.h"
#include "widgets/dialogs/ShowVariablesDialog.h"
#include "widgets/dialogs/SupportDialog.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Opens the small information windows, clicks their texts, pictures and buttons, and checks what
// they show and which pages they ask for. The about box and the support dialog take a function
// that opens a page; the tests pass one that records the address instead. The addresses set here
// all differ, so a label tied to the wrong page shows up in the comparison. Windows created with
// new free themselves on closing, which the tests see as a null QPointer after
// FreeClosedWindows(); where a test owns the window it turns WA_DeleteOnClose off first.
TServiceAddresses DistinctAddresses()
{
    TServiceAddresses addresses;
    addresses.ProgramSite = u"https://site.test"_s;
    addresses.Donation = u"https://donate.test"_s;
    addresses.FeatureRequests = u"https://features.test"_s;
    addresses.CondorHome = u"https://condor.test"_s;
    addresses.CondorForum = u"https://forum.test"_s;
    addresses.CompetitionCenter = u"https://ccc.test"_s;
    addresses.TaskDatabase = u"https://club.test"_s;
    addresses.FrenchCommunity = u"https://fr.test"_s;
    return addresses;
}

TEST(AboutDialogTest, ShowsTheVersionAndOpensEveryPageFromItsText)
{
    // Declared before the window because the recording function keeps a reference to it.
    QStringList opened;
    QPointer about =
        new TfrmAbout(DistinctAddresses(), nullptr, [&opened](const QString& url) { opened << url; });
    about->open();
    EXPECT_EQ(about->windowTitle(), u"About Pendrel"_s);
    EXPECT_EQ(about->VersionLabel()->text(), u"Version: "_s + ProgramFileVersion());
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "fixed size";

    QStringList texts;
    // Reads and clicks each label in the same pass, so entry n of the texts belongs to entry n of
    // the opened pages. A label with a picture has no text to compare and is listed as <picture>.
    for (TClickableLabel* label : about->PageLabels()) {
        texts << (label->pixmap().isNull() ? label->text() : u"<picture>"_s);
        QTest::mouseClick(label, Qt::LeftButton);
    }
    EXPECT_EQ(texts,
              (QStringList{
                  u"You can show your appreciation for Pendrel and support future development by donating! "
                  "I strongly feel that Pendrel should remain free of charge as my gift to the online "
                  "community."_s,
                  u"<picture>"_s,
                  u"Click here for the Pendrel Website"_s,
                  u"Request features and report bugs here"_s,
                  u"Click here to go to the Condor homepage"_s,
                  u"Condor Competition Center"_s,
                  u"Condor Club"_s,
                  u"Condorsim - The great french community"_s,
                  u"I want to thank all my friends from the Condor Community for all their hints, bug "
                  "reports, help and support."_s,
                  u"And last but not least I want to thank the Pendrel Beta Team."_s,
              }));
    // Ten labels give ten addresses, but some share a page: the donation text and its picture, and
    // the two lines of thanks, which lead to the forum. The website label adds a path and query to
    // the program's site.
    EXPECT_EQ(opened,
              (QStringList{u"https://donate.test"_s, u"https://donate.test"_s,
                           u"https://site.test/index.php?show=programs&nr=2"_s, u"https://features.test"_s,
                           u"https://condor.test"_s, u"https://ccc.test"_s, u"https://club.test"_s,
                           u"https://fr.test"_s, u"https://forum.test"_s, u"https://forum.test"_s}));
    EXPECT_TRUE(about->isVisible()) << "links leave the about box open";

    // Searches without a name and so takes the first push button found; the caption checked below
    // confirms that it is the right one.
    auto* close = about->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"&Close this window"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    FreeClosedWindows();
    EXPECT_FALSE(about);
}

// The ways out of the support dialog that the test tries, one in each run.
enum class SupportExit
{
    Text,
    Picture,
    Button
};

class SupportDialogTest : public ::testing::TestWithParam<SupportExit>
{
};

TEST_P(SupportDialogTest, TextAndPictureOpenTheDonationPageAndCloseTheButtonOnlyCloses)
{
    QStringList opened;
    QPointer support =
        new TfrmSupport(u"https://donate.test"_s, nullptr, [&opened](const QString& url) { opened << url; });
    support->open();
    EXPECT_EQ(support->windowTitle(), u"Please support Pendrel"_s);
    EXPECT_FALSE(support->windowFlags() & Qt::WindowCloseButtonHint) << "no title-bar buttons";
    EXPECT_TRUE(support->DonationText()->text().contains(u"support future development by donating!"_s));

    switch (GetParam()) {
    case SupportExit::Text:
        QTest::mouseClick(support->DonationText(), Qt::LeftButton);
        break;
    case SupportExit::Picture:
        QTest::mouseClick(support->DonationPicture(), Qt::LeftButton);
        break;
    case SupportExit::Button:
        QTest::mouseClick(support->CloseButton(), Qt::LeftButton);
        break;
    }
    // Text and picture open the donation page exactly once, the button opens nothing. A second
    // opening would make the list longer and fail here.
    EXPECT_EQ(opened,
              GetParam() == SupportExit::Button ? QStringList{} : QStringList{u"https://donate.test"_s});
    // The close has only posted the deletion, so the pointer turns null after this call and not
    // before.
    FreeClosedWindows();
    EXPECT_FALSE(support) << "closed and freed";
}

INSTANTIATE_TEST_SUITE_P(Exits, SupportDialogTest,
                         ::testing::Values(SupportExit::Text, SupportExit::Picture, SupportExit::Button),
                         [](const auto& testCase) {
                             // GoogleTest puts this string into the test's name, so it has to be
                             // unique and made of letters, digits or underscores.
                             return std::string(testCase.param == SupportExit::Text      ? "Text"
                                                : testCase.param == SupportExit::Picture ? "Picture"
                                                                                         : "Button");
                         });

TEST(SupportDialogEscapeTest, EscapeDoesNotLeaveIt)
{
    TfrmSupport support(u"https://donate.test"_s, nullptr, [](const QString&) {});
    // The dialog lives on the stack, so Qt must not free it as well if Escape did close it.
    support.setAttribute(Qt::WA_DeleteOnClose, false);
    support.open();
    QTest::keyClick(&support, Qt::Key_Escape);
    EXPECT_TRUE(support.isVisible());
}

TEST(ShowVariablesDialogTest, ListsThePlaceholdersOfTheFileNamesInOrder)
{
    QPointer variables = new TfrmShowVariables;
    variables->open();
    EXPECT_EQ(variables->windowTitle(), u"Variables for the filenames"_s);
    auto* group = variables->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), u"Filename variables"_s);
    QStringList lines;
    // The labels come in the order in which they sit in the group, so checking the first and the
    // last of the eight also checks the direction of the list.
    for (auto* label : group->findChildren<QLabel*>()) {
        lines << label->text();
    }
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.first(), u"<SERVERNAME> = Public server name"_s);
    EXPECT_EQ(lines.last(), u"<RACENUMBER> = Number of the race"_s);
    QTest::mouseClick(variables->findChild<QPushButton*>(), Qt::LeftButton);
    FreeClosedWindows();
    EXPECT_FALSE(variables);
}

TEST(SmallWindowPicturesTest, SavesAPictureOfEachWindowForPeopleToLookAt)
{
    const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Takes over the window it is given: shows it, saves its picture under the given name and
    // deletes it. Callers pass a fresh object and must not use it afterwards.
    const auto save = [&folder](QWidget* window, const QString& name) {
        // The helper deletes the window itself, so a close must not do it too.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        EXPECT_TRUE(window->grab().toImage().save(folder + u'/' + name + u".png"_s)) << name.toStdString();
        delete window;
    };
    // Nothing is clicked here, so default addresses and a function that does nothing are enough.
    save(new TfrmAbout(TServiceAddresses{}, nullptr, [](const QString&) {}), u"about"_s);
    save(new TfrmSupport(u"https://donate.test"_s, nullptr, [](const QString&) {}), u"support"_s);
    save(new TfrmShowVariables, u"file_name_variables"_s);
    save(new TfrmEnterPort(0), u"enter_port"_s);
}

} // namespace
