// The output reader against server windows that report more than any server shows, or change between
// two reads: a scripted program behind the desktop backend, and the in-process fake.

#include "InterpreterFixture.h"
#include "ScriptedWindowPeer.h"
#include "platform/WindowHandles.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowProtocol.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "simulator/server/ServerLogic.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::ScriptedWindowPeer;

namespace {

// These tests feed the output reader window contents that are oversized or that change between two
// reads, and check that the work stays bounded and each fault is reported once. The parameterised
// half answers every window request from a scripted function, so a case can claim any count,
// length or text it likes. The other half drives the in-process fake through its server logic,
// where overlong lines are injected into an otherwise normal window. Both halves run several read
// cycles on one interpreter, because a warning repeated in a later cycle only shows in the total
// that the recording handler has collected.
constexpr std::uint32_t kStatusSlot = 1;
constexpr std::uint32_t kOutputSlot = 2;

// What one read gives of an output box longer than that: as much as the read takes, as the protocol
// carries it.
std::string longOutput()
{
    // The loop overshoots the limit by part of a line, and the cut then leaves exactly one code
    // unit less than kOutputReadLimit, whatever the line lengths add up to.
    std::u16string text;
    for (int line = 0; text.size() < TServerOutputInterpreter::kOutputReadLimit; ++line) {
        text += u"Filler line number " + QString::number(line).toStdU16String() + u"\r\n";
    }
    text.resize(TServerOutputInterpreter::kOutputReadLimit - 1);
    return platform::escapeProtocolText(text);
}

// What the scripted window answers, and what the interpreter must hold after two read cycles. The
// warnings are the total of both cycles, while statusReadsPerCycle is an upper bound for one.
struct BrokenWindowCase
{
    const char* name;
    // The reply to a request about the status box (lbcount, lbtext) or the output box (textlength, and
    // text with the buffer size asked for).
    std::function<std::string(const std::string& verb, const std::string& argument)> reply;
    qsizetype statusLines;
    QString firstStatusLine;
    QStringList outputLines; // "…" stands for the long output of the first read
    int warnings;
    std::size_t statusReadsPerCycle;
};

class BrokenServerWindow : public ::testing::TestWithParam<BrokenWindowCase>
{
protected:
    platform::VirtualClock fClock;
    TMemoryListBox fListBox;
    TUserList fUsers{fClock, &fListBox};
    TRecordingHandler fHandler;
    TConfiguration fConfiguration;
};

TEST_P(BrokenServerWindow, IsReadWithinBoundsAndReportedOnce)
{
    const BrokenWindowCase& c = GetParam();
    const ScriptedWindowPeer peer([&c](const std::string& request) {
        // A request is split at its first two blanks and the middle word is ignored, so a reply
        // depends on the verb and argument alone. A text request ending in 65535 gives verb "text"
        // and argument "65535"; one without a second blank gives an empty argument.
        const std::size_t first = request.find(' ');
        const std::size_t second = request.find(' ', first + 1);
        const std::string verb = request.substr(0, first);
        const std::string argument = second == std::string::npos ? std::string() : request.substr(second + 1);
        return "ok " + c.reply(verb, argument);
    });
    platform::DesktopWindowSystem windows(2000);
    fConfiguration.DedicatedServers.resize(1);
    TServerOutputInterpreter interpreter(windows, fUsers, fHandler, fConfiguration, 0);

    // The second cycle meets the same fault again, so an expected total of 1 also proves that the
    // warning isn't repeated.
    for (int cycle = 0; cycle < 2; ++cycle) {
        interpreter.ReadServerWindow(peer.window(kStatusSlot), peer.window(kOutputSlot));
    }

    EXPECT_EQ(interpreter.ServerStatusList().size(), c.statusLines);
    // value(0) gives an empty string for an empty list, which is why cases without status lines
    // can expect QString().
    EXPECT_EQ(interpreter.ServerStatusList().value(0), c.firstStatusLine);
    const TServerTextLines& output = interpreter.ServerText();
    // For the long output only the start of the first line is compared, enough to tell the filler
    // text from a later, shorter read.
    if (c.outputLines == QStringList{u"…"_s}) {
        EXPECT_TRUE(output.Line(0).startsWith(u"Filler line number 0"));
    } else {
        QStringList lines;
        for (qsizetype i = 0; i < output.Count(); ++i) {
            lines << output.Line(i).toString();
        }
        EXPECT_EQ(lines, c.outputLines);
    }
    EXPECT_EQ(fHandler.Only(u"Status [Warning]"_s).size(), c.warnings)
        << fHandler.Calls.join(u'\n').toStdString();
    // Without a cap the first case would ask for two billion items per cycle; here the lbtext
    // requests of both cycles together must stay within twice the bound.
    EXPECT_LE(peer.count("lbtext"), 2 * c.statusReadsPerCycle);
}

// Any verb other than the two list box ones gets an empty reply, so these cases leave the output
// box without text.
std::string statusBox(const std::string& verb, const std::string& count, const std::string& item)
{
    return verb == "lbcount" ? count : verb == "lbtext" ? item : std::string();
}

const BrokenWindowCase kBrokenWindowCases[] = {
    {"StatusBoxOfTwoBillionLines",
     [](const std::string& verb, const std::string&) {
         return statusBox(verb, "2000000000", "Stop join in: 5");
     },
     platform::kMaxListBoxItems,
     u"Stop join in: 5"_s,
     {},
     1,
     platform::kMaxListBoxItems},
    {"StatusBoxOfFiveMillionLines",
     [](const std::string& verb, const std::string&) { return statusBox(verb, "5000000", "line"); },
     platform::kMaxListBoxItems,
     u"line"_s,
     {},
     1,
     platform::kMaxListBoxItems},
    {"StatusLineLongerThanAnyLine",
     [](const std::string& verb, const std::string&) {
         // The single item is 100000 characters long; the stored line must be cut to
         // kMaxListBoxItemLength and one warning raised.
         return statusBox(verb, "1", std::string(100000, 'x'));
     },
     1,
     QString(qsizetype(platform::kMaxListBoxItemLength), u'x'),
     {},
     1,
     1},
    {"OutputShrinksBeforeTheFullRead",
     [](const std::string& verb, const std::string& argument) {
         // The claimed 100000 exceeds what a 65535 buffer holds. Only that buffer size gets the
         // filler; a read with any other size gets the short text, as if the box had been emptied
         // in between. The short text must win, without a warning.
         if (verb == "textlength") {
             return std::string("100000");
         }
         return verb == "text" && argument == "65535" ? longOutput()
                : verb == "text"                      ? std::string("Tom connected")
                                                      : std::string("0");
     },
     0,
     QString(),
     {u"Tom connected"_s},
     0,
     0},
    {"OutputVanishesBeforeTheFullRead",
     [](const std::string& verb, const std::string& argument) {
         if (verb == "textlength") {
             return std::string("100000");
         }
         // As in the case before, but the later read comes back empty: the filler of the first
         // read must not be kept as output.
         return verb == "text" && argument == "65535" ? longOutput() : verb == "text" ? std::string() : "0";
     },
     0,
     QString(),
     {},
     0,
     0},
    {"OutputLongerThanCanBeRead",
     [](const std::string& verb, const std::string& argument) {
         if (verb == "textlength") {
             // This is the largest signed 64-bit value, so even adding one for a terminator would
             // overflow. The text of the 65535 read has to be kept and one warning given.
             return std::string("9223372036854775807");
         }
         return verb == "text" && argument == "65535" ? longOutput() : verb == "text" ? std::string() : "0";
     },
     0,
     QString(),
     {u"…"_s},
     1,
     0},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(OutputInterpreter, BrokenServerWindow, ::testing::ValuesIn(kBrokenWindowCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

class FakeServerWindow : public InterpreterFixture
{
protected:
    // The cast is to a reference, so a window system other than the fake throws std::bad_cast here
    // instead of yielding null.
    simulator::ServerLogic& Server()
    {
        return *dynamic_cast<platform::FakeWindowSystem&>(Windows()).server(
            platform::processOfWindow(fWindow.main));
    }
};

TEST_F(FakeServerWindow, AStatusLineLongerThanAnyLineIsReadCutWithOneWarning)
{
    // Ten characters too many, so the expected line is the first kMaxListBoxItemLength of them.
    // The line injected after it must still arrive whole, at index 2.
    const std::u16string longLine(platform::kMaxListBoxItemLength + 10, u'y');
    Server().injectStatus(longLine);
    Server().injectStatus(u"Extra status");
    for (int cycle = 0; cycle < 3; ++cycle) {
        Cycle({u"Tom connected"_s});
    }
    const QStringList& status = fInterpreter.ServerStatusList();
    ASSERT_EQ(status.size(), 3);
    EXPECT_EQ(status[1], QString::fromStdU16String(longLine.substr(0, platform::kMaxListBoxItemLength)));
    EXPECT_EQ(status[2], u"Extra status"_s);
    EXPECT_EQ(fHandler.Only(u"Status [Warning]"_s).size(), 1);

    // The handler's calls aren't cleared, so the expected 2 is one warning for the three cycles
    // above and one for the fault's return here.
    Server().injectStatus(u"");
    Cycle({u"Tom connected"_s});
    Server().injectStatus(longLine);
    Cycle({u"Tom connected"_s});
    EXPECT_EQ(fHandler.Only(u"Status [Warning]"_s).size(), 2) << "a fault that comes back is reported again";
}

} // namespace
