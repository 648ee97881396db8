// The desktop backend against a program that answers with absurd numbers: nothing it reports may size
// an allocation or a loop beyond what a server window can sensibly show.

#include "ScriptedWindowPeer.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowConnection.h"
#include "platform/desktop/WindowProtocol.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace testing_support;
using platform::WindowHandle;

namespace {

// The separator belongs in the word and also ends the text: "7 " three times gives "7 7 7 ".
std::string repeated(const std::string& word, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += word;
    }
    return text;
}

// One absurd peer: the script turns each request line into the reply line, and the check calls the
// backend and then inspects both its results and the requests the peer received.
struct AbsurdPeerCase
{
    const char* name;
    ScriptedWindowPeer::Script script;
    // What the backend made of it, and how much it asked.
    std::function<void(platform::WindowSystem&, const ScriptedWindowPeer&)> check;
};

class AbsurdPeer : public ::testing::TestWithParam<AbsurdPeerCase>
{
};

// The peer is created before the backend and outlives it, so it can answer throughout the check.
TEST_P(AbsurdPeer, IsReadOnlyWithinTheBounds)
{
    const ScriptedWindowPeer peer(GetParam().script);
    platform::DesktopWindowSystem windows(2000);
    const auto started = std::chrono::steady_clock::now();
    GetParam().check(windows, peer);
    // Catches a loop that follows the reported number even if the final result is cut to size. The
    // time is compared only after the check returns, so this can't interrupt a call that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// The slot number makes each record different, and the trailing space separates it from the next
// one: slot 7 gives "7 1 0 0 10 10 5 Class ".
std::string describe(std::size_t slot)
{
    return std::to_string(slot) + " 1 0 0 10 10 5 Class ";
}

const AbsurdPeerCase kAbsurdPeerCases[] = {
    {"ListBoxOfTwoBillionItems",
     [](const std::string& request) { return request.starts_with("lbcount") ? "ok 2000000000" : "ok item"; },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         EXPECT_EQ(windows.listBoxItems(peer.window()).size(), std::size_t(platform::kMaxListBoxItems));
         // Counting the requests shows that the loop itself stops at the limit, rather than
         // fetching further items and dropping them afterwards.
         EXPECT_EQ(peer.count("lbtext"), std::size_t(platform::kMaxListBoxItems));
     }},
    {"ListBoxCountBeyondAnInteger",
     [](const std::string& request) { return request.starts_with("lbcount") ? "ok 99999999999" : "ok item"; },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         // The count must saturate. Cutting 99999999999 down to 32 bits would give 1215752191, a
         // wrong number that still looks plausible.
         EXPECT_EQ(windows.listBoxCount(peer.window()), INT32_MAX);
         EXPECT_EQ(windows.listBoxItems(peer.window()).size(), std::size_t(platform::kMaxListBoxItems));
     }},
    {"ListBoxItemLongerThanALine",
     [](const std::string& request) {
         return request.starts_with("lbtextlen") ? "ok 99999999999" : "ok " + std::string(100000, 'x');
     },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         // An overlong item is shortened to the limit, not discarded.
         EXPECT_EQ(windows.listBoxItem(peer.window(), 0).size(), platform::kMaxListBoxItemLength);
         // The length query is limited only by the range of int, not by the item limit, so callers
         // must not size a buffer from it unchecked.
         EXPECT_EQ(windows.listBoxItemLength(peer.window(), 0), INT32_MAX);
     }},
    {"TextLengthOfTheLargestNumber",
     [](const std::string& request) {
         // This is the largest signed 64-bit number, so adding even one to it before limiting it
         // would overflow.
         return request.starts_with("textlength") ? "ok 9223372036854775807" : "ok short";
     },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         EXPECT_EQ(windows.windowText(peer.window()), u"short");
         // An assertion that ends the check here, because back() on the next line needs at least
         // one recorded request.
         ASSERT_EQ(peer.count("text"), 1u);
         // The length sent is the limit plus one, which shows that the reported length was limited
         // before the one was added.
         EXPECT_EQ(peer.requests().back(), "text " + std::to_string(peer.window()) + " " +
                                               std::to_string(platform::kMaxWindowTextLength + 1));
     }},
    {"ReplyLineThatNeverEnds", [](const std::string&) { return ScriptedWindowPeer::kEndlessReply; },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         // At this level an oversized reply is just empty text. The reason is visible only on a
         // connection, so the lines below open one directly.
         EXPECT_EQ(windows.windowText(peer.window(), 100), u"");
         platform::WindowConnection connection(peer.process(), 2000);
         EXPECT_FALSE(connection.request("text 1 100"));
         EXPECT_EQ(connection.failure(), platform::WindowConnection::Failure::Oversized);
     }},
    {"HundredThousandChildren",
     [](const std::string& request) {
         // Every entry is the same number, the length of the request, so the expected size also
         // shows that repeated handles are kept and count towards the limit.
         return "ok " + repeated(std::to_string(request.size()) + " ", 100000);
     },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         EXPECT_EQ(windows.childWindows(peer.window()).size(), platform::kMaxChildWindows);
     }},
    {"HundredThousandDescribedChildren",
     [](const std::string& request) {
         // Every other request is refused, so the children in the result can come only from the
         // describechildren reply.
         if (!request.starts_with("describechildren")) {
             return std::string("error unknown");
         }
         std::string reply = "ok ";
         for (std::size_t slot = 1; slot <= 100000; ++slot) {
             reply += describe(slot);
         }
         // Removes the space after the last record, so the reply ends with the record itself.
         reply.pop_back();
         return reply;
     },
     [](platform::WindowSystem& windows, const ScriptedWindowPeer& peer) {
         EXPECT_EQ(windows.describeChildWindows(peer.window()).size(), platform::kMaxChildWindows);
     }},
};

// The case name becomes the last part of the test name, so it must be unique and made of letters
// and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(DesktopWindowSystem, AbsurdPeer, ::testing::ValuesIn(kAbsurdPeerCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
