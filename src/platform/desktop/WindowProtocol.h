#pragma once

#include "platform/WindowSystem.h"
#include "platform/WindowTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The protocol between the desktop backend and the simulated server programs that own windows.
//
// Where: every such program listens on a Unix-domain stream socket named "<pid>.sock" in one folder per
// user: $PENDREL_WINDOW_DIR when set, else "$XDG_RUNTIME_DIR/pendrel-windows", else
// "/tmp/pendrel-windows-<uid>" (created with mode 0700). A process id names its socket, and window
// handles carry their process id (WindowHandles.h), so the backend needs no shared table; a socket left
// behind by a crashed program refuses connections and reads as "no windows".
//
// How: one request per line, one reply line per request, in order, on a connection that stays open.
// A request is a verb and blank-separated arguments; a text argument comes last and takes the rest of
// the line. Texts travel as UTF-8 with "\\" written "\\\\", line feed "\\n" and carriage return "\\r".
// A reply is "ok" with its values after one blank, or "error <reason>" for a request that does not
// parse; the connection stays usable after an error. A window that does not exist gives 0 or empty
// values, never an error. Lengths and limits count UTF-16 units, as the Windows messages do.
//
//   hello                               ok <pid> <protocol version>
//   windows <thread>                    ok <handle>...       top-level windows of the thread
//   children <handle>                   ok <handle>...       all descendants, depth first
//   describechildren <handle>           ok <description>...  the same, each as
//                                         <handle> <id> <left> <top> <right> <bottom> <n> <class>
//                                         where <n> is the length in bytes of the escaped class name
//   describewindow <handle>             ok <n> <text> <description>...  the window's whole text (<n>:
//                                         its length in bytes, escaped), then the window's own
//                                         description and its descendants' as in "describechildren";
//                                         no description for a window that does not exist
//   exists <handle>                     ok 0|1
//   textlength <handle>                 ok <length>
//   text <handle> <buffer size>         ok <text>            at most buffer size - 1 units
//   class <handle>                      ok <class name>      cut at 256 units
//   rect <handle>                       ok <left> <top> <right> <bottom>   screen pixels
//   id <handle>                         ok <control id>
//   visible <handle>                    ok 0|1
//   minimized <handle>                  ok 0|1
//   owner <handle>                      ok <handle>
//   linecount <handle>                  ok <count>           lines of an edit box, as EM_GETLINECOUNT
//   line <handle> <index>               ok <text>            one line without its end, as EM_GETLINE
//   lines <handle> <first>              ok <count> <line>... the count and the lines from first on (at
//                                         most kMaxEditLinesRead), each as <n> <text> where <n> is the
//                                         length in bytes of the escaped text
//   lbcount <handle>                    ok <count>
//   lbtextlen <handle> <index>          ok <length>          -1 for an index the list box lacks
//   lbtext <handle> <index>             ok <text>
//   lbitems <handle>                    ok <count> <item>... the count and the first kMaxListBoxItems
//                                         items, each as <n> <text> as in "lines"
//   settext <handle> <text>             ok 0|1
//   mouse <handle> move|down|up <x> <y> ok 0|1              point relative to the window's corner
//   enter <handle>                      ok 0|1              key down Enter
//   syscommand <handle> close|restore   ok 0|1
//   show <handle> <mode>                ok <was visible 0|1> mode: hide, show, shownormal,
//                                                            showminnoactive, minimize, restore
//
// Messages are handled before the reply, so a reply to "mouse" or "enter" means the program has
// reacted. The simulator also answers its test control channel on the same socket:
//
//   sim.output <text>                   ok                  appends a line to the output memo
//   sim.status <text>                   ok                  adds a status line; empty text removes them
//   sim.fault hang <milliseconds>       ok                  stops answering for that long (0: for good)
//   sim.fault crash                                          ends the program at once, no reply
//   sim.fault refuseclose 0|1           ok                  the close command does nothing
//   sim.fault loaddelay <milliseconds>  ok                  loading a task takes that long
//   sim.fault stayopen 0|1              ok                  the window stays after its close was confirmed
//   sim.fault noconfirm 0|1             ok                  stopping a task shows no "Confirm" box
constexpr int kWindowProtocolVersion = 1;

// The longest reply line read: the longest text a window gives, as escaped UTF-8, and some room.
// A program that sends more without ending its line is not listened to further.
constexpr std::size_t kMaxReplyBytes = 4 * kMaxWindowTextLength + 4096;

std::filesystem::path windowSocketFolder();
std::filesystem::path windowSocketPath(ProcessId process);
// What a program last published of its windows, for those who ask while it does not answer: per line
// one request of the kinds that describe windows ("windows", "children", "describechildren",
// "exists", "class", "rect", "id", "owner", "visible", "minimized"), a tab and its reply's values.
std::filesystem::path windowDescriptionPath(ProcessId process);

// The word of a show mode in requests, and in PENDREL_SHOW_MODE for a program started by openFile.
const char* showModeWord(ShowMode mode);

std::string escapeProtocolText(std::u16string_view text);
std::u16string unescapeProtocolText(std::string_view text);

// The first maxWords - 1 blank-separated words and, as the last word, the rest of the line untouched.
std::vector<std::string> splitProtocolLine(std::string_view line, std::size_t maxWords);

std::optional<std::int64_t> parseProtocolNumber(std::string_view word);

// The reply to "describechildren" and back; nothing for a reply that does not parse. At most
// kMaxChildWindows descriptions are read.
std::string formatWindowDescriptions(const std::vector<WindowDescription>& descriptions);
std::optional<std::vector<WindowDescription>> parseWindowDescriptions(std::string_view reply);

// The reply to "describewindow" and back; nothing for a reply that does not parse.
std::string formatWindowTree(const WindowTree& tree);
std::optional<WindowTree> parseWindowTree(std::string_view reply);

// The reply to "lines" and back; nothing for a reply that does not parse or holds more than
// kMaxEditLinesRead lines.
std::string formatEditLines(const EditLines& lines);
std::optional<EditLines> parseEditLines(std::string_view reply);
// The reply to "lbitems" and back, in the form of "lines".
std::string formatListBoxContents(const ListBoxContents& contents);
std::optional<ListBoxContents> parseListBoxContents(std::string_view reply);

} // namespace platform
