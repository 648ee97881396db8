/*
 * Answers the text requests of the window protocol from the simulated server's window model and
 * logic. A request is split into words and handed down a chain: verbs starting with "sim." go to
 * the control requests, the others need a window number and pass through the window, list box and
 * message stages until one knows the verb. Replies start with "ok" or "error", and malformed input
 * gets an error reply before it reaches the model. The same object serves the socket and the
 * description publisher.
 */
#include "simulator/host/WindowRequestHandler.h"

#include "platform/desktop/WindowProtocol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace simulator {

using platform::WindowHandle;

namespace {

const std::string kBadRequest = "error malformed request";

// The overloads for long long and bool make a plain int argument ambiguous, which is why callers
// cast counts and ids to long long.
std::string ok(long long value)
{
    return "ok " + std::to_string(value);
}

std::string ok(bool value)
{
    return value ? "ok 1" : "ok 0";
}

std::string okText(const std::u16string& text)
{
    return "ok " + platform::escapeProtocolText(text);
}

// Handles 5 and 9 give "ok 5 9"; an empty list gives a bare "ok", without a trailing space.
std::string handleList(const std::vector<WindowHandle>& windows)
{
    std::string reply = "ok";
    for (const WindowHandle window : windows) {
        reply += ' ' + std::to_string(window);
    }
    return reply;
}

// Finds a word by exact, case-sensitive comparison. An unknown word gives nothing, which the
// callers answer as a malformed request.
template <typename Value, std::size_t N>
std::optional<Value> lookup(const std::array<std::pair<const char*, Value>, N>& table, const std::string& word)
{
    for (const auto& [name, value] : table) {
        if (word == name) {
            return value;
        }
    }
    return std::nullopt;
}

// Parses in 64 bits and checks the range before narrowing, so "2147483648" gives nothing instead
// of wrapping to a negative number.
std::optional<std::int32_t> number32(const std::string& word)
{
    const std::optional<std::int64_t> value = platform::parseProtocolNumber(word);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

std::string editLinesFrom(const WindowModel& model, WindowHandle window, std::int32_t first)
{
    platform::EditLines read;
    read.count = model.lineCount(window);
    if (first >= 0 && first <= read.count && read.count - first <= platform::kMaxEditLinesRead) {
        for (std::int32_t index = first; index < read.count; ++index) {
            read.lines.push_back(model.line(window, index));
        }
    }
    return platform::formatEditLines(read);
}

} // namespace

// The server is kept by reference and must outlive the handler. Both fault callbacks are called
// without a check, so both must be set.
WindowRequestHandler::WindowRequestHandler(SimulatedServer& server, Faults faults)
    : fServer(server), fFaults(std::move(faults))
{
}

std::string WindowRequestHandler::handle(const std::string& request)
{
    const std::vector<std::string> words = platform::splitProtocolLine(request, 3);
    if (words.empty()) {
        return kBadRequest;
    }
    const std::string& verb = words[0];
    if (verb == "hello") {
        return "ok " + std::to_string(fServer.model().process()) + ' ' +
               std::to_string(platform::kWindowProtocolVersion);
    }
    // These verbs act on the whole server and name no window, so they are taken out before the
    // second word is read as a number. Splitting again into two keeps the remainder in one piece,
    // so injected text may contain spaces.
    if (verb.starts_with("sim.")) {
        const std::vector<std::string> control = platform::splitProtocolLine(request, 2);
        return controlRequest(verb, control.size() > 1 ? control[1] : std::string());
    }
    if (words.size() < 2) {
        return kBadRequest;
    }
    const std::optional<std::int64_t> handle = platform::parseProtocolNumber(words[1]);
    // The range is checked while the number still has 64 bits; the cast below would otherwise turn
    // a negative or too large number into some other handle.
    if (!handle || *handle < 0 || *handle > UINT32_MAX) {
        return kBadRequest;
    }
    return windowRequest(verb, static_cast<WindowHandle>(*handle), words.size() > 2 ? words[2] : std::string());
}

std::string WindowRequestHandler::windowRequest(const std::string& verb, WindowHandle window, const std::string& rest)
{
    WindowModel& model = fServer.model();
    // Here the number is a thread id, not a window: the reply lists that thread's top-level
    // windows.
    if (verb == "windows") {
        return handleList(model.topLevelWindows(window));
    }
    if (verb == "children") {
        return handleList(model.descendants(window));
    }
    if (verb == "describechildren") {
        std::vector<platform::WindowDescription> descriptions;
        for (const WindowHandle child : model.descendants(window)) {
            descriptions.push_back({child, model.controlId(child), model.className(child), model.rect(child)});
        }
        const std::string list = platform::formatWindowDescriptions(descriptions);
        return list.empty() ? std::string("ok") : "ok " + list;
    }
    if (verb == "describewindow") {
        platform::WindowTree tree;
        // For a window that does not exist the tree stays as constructed and the reply is still
        // "ok", so the reader has to judge by the tree's content.
        if (model.exists(window)) {
            tree.window = {window, model.controlId(window), model.className(window), model.rect(window)};
            tree.text = model.text(window, platform::kMaxWindowTextLength + 1);
            for (const WindowHandle child : model.descendants(window)) {
                tree.descendants.push_back({child, model.controlId(child), model.className(child), model.rect(child)});
            }
        }
        return "ok " + platform::formatWindowTree(tree);
    }
    if (verb == "exists") {
        return ok(model.exists(window));
    }
    if (verb == "textlength") {
        return ok(static_cast<long long>(model.text(window).size()));
    }
    if (verb == "text") {
        const std::optional<std::int64_t> size = platform::parseProtocolNumber(rest);
        // The sign is checked before the cast to size_t, where -1 would become a huge size.
        return size && *size >= 0 ? okText(model.text(window, static_cast<std::size_t>(*size))) : kBadRequest;
    }
    if (verb == "linecount") {
        return ok(static_cast<long long>(model.lineCount(window)));
    }
    if (verb == "line" || verb == "lines") {
        const std::optional<std::int32_t> index = number32(rest);
        if (!index) {
            return kBadRequest;
        }
        // "line" returns the one line at the index, while "lines" returns everything from that
        // index on.
        return verb == "line" ? okText(model.line(window, *index)) : "ok " + editLinesFrom(model, window, *index);
    }
    if (verb == "class") {
        return okText(model.className(window));
    }
    if (verb == "rect") {
        const platform::Rect r = model.rect(window);
        return "ok " + std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right) + ' ' +
               std::to_string(r.bottom);
    }
    if (verb == "id") {
        return ok(static_cast<long long>(model.controlId(window)));
    }
    if (verb == "visible") {
        return ok(model.isVisible(window));
    }
    if (verb == "minimized") {
        return ok(model.isMinimized(window));
    }
    if (verb == "owner") {
        return ok(static_cast<long long>(model.owner(window)));
    }
    if (verb == "settext") {
        // Taken before the text is changed, so the reply tells whether there was a window to
        // receive it.
        const bool exists = model.exists(window);
        model.setText(window, platform::unescapeProtocolText(rest));
        return ok(exists);
    }
    // Catches the whole prefix: an unknown verb starting with "lb" is answered as malformed and
    // does not reach the message stage.
    if (verb.starts_with("lb")) {
        return listBoxRequest(verb, window, rest);
    }
    return messageRequest(verb, window, rest);
}

// Count and contents need no index, so they are answered before the rest is parsed as one; the
// other two verbs require it.
std::string WindowRequestHandler::listBoxRequest(const std::string& verb, WindowHandle window, const std::string& rest)
{
    const std::vector<std::u16string>& items = fServer.model().items(window);
    if (verb == "lbcount") {
        return ok(static_cast<long long>(items.size()));
    }
    if (verb == "lbitems") {
        platform::ListBoxContents contents;
        contents.count = static_cast<int>(std::min<std::size_t>(items.size(), INT32_MAX));
        // The items are capped at kMaxListBoxItems but the count above is not, so a reader can
        // tell from the difference that items were left out.
        const std::size_t readable = std::min(items.size(), static_cast<std::size_t>(platform::kMaxListBoxItems));
        contents.items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(readable));
        return "ok " + platform::formatListBoxContents(contents);
    }
    const std::optional<std::int32_t> index = number32(rest);
    if (!index || (verb != "lbtextlen" && verb != "lbtext")) {
        return kBadRequest;
    }
    // The sign test must come first, since a negative index cast to size_t would be a large
    // number.
    const bool inRange = *index >= 0 && static_cast<std::size_t>(*index) < items.size();
    if (verb == "lbtextlen") {
        // An index out of range gives kListBoxError here but an empty text for "lbtext", so the
        // length is what tells a missing item from an empty one.
        return ok(inRange ? static_cast<long long>(items[static_cast<std::size_t>(*index)].size())
                          : static_cast<long long>(platform::kListBoxError));
    }
    return okText(inRange ? items[static_cast<std::size_t>(*index)] : std::u16string());
}

// The last stage, for verbs that act on a window like messages or show commands. "ok 1" and "ok 0"
// pass on the model's own result, while an unknown command, mode or mouse word is an error.
std::string WindowRequestHandler::messageRequest(const std::string& verb, WindowHandle window, const std::string& rest)
{
    using platform::MouseMessage;
    using platform::ShowMode;
    using platform::SystemCommand;
    WindowModel& model = fServer.model();
    if (verb == "enter") {
        return ok(model.deliver(window, WindowMessage::enter()));
    }
    if (verb == "syscommand") {
        static const std::array<std::pair<const char*, SystemCommand>, 2> commands{
            {{"close", SystemCommand::Close}, {"restore", SystemCommand::Restore}}};
        const std::optional<SystemCommand> command = lookup(commands, rest);
        return command ? ok(model.deliver(window, WindowMessage::systemCommand(*command))) : kBadRequest;
    }
    if (verb == "show") {
        static const std::array<std::pair<const char*, ShowMode>, 6> modes{{{"hide", ShowMode::Hide},
                                                                             {"show", ShowMode::Show},
                                                                             {"shownormal", ShowMode::ShowNormal},
                                                                             {"showminnoactive", ShowMode::ShowMinimizedNoActivate},
                                                                             {"minimize", ShowMode::Minimize},
                                                                             {"restore", ShowMode::Restore}}};
        const std::optional<ShowMode> mode = lookup(modes, rest);
        return mode ? ok(model.show(window, *mode)) : kBadRequest;
    }
    if (verb == "mouse") {
        static const std::array<std::pair<const char*, MouseMessage>, 3> messages{
            {{"move", MouseMessage::Move}, {"down", MouseMessage::LeftButtonDown}, {"up", MouseMessage::LeftButtonUp}}};
        const std::vector<std::string> words = platform::splitProtocolLine(rest, 3);
        // For "mouse 12 down 30 40" the rest is "down 30 40", giving LeftButtonDown at x 30, y 40.
        // Unless there are exactly three words, all three values stay empty and the check below
        // rejects the request.
        const std::optional<MouseMessage> message = words.size() == 3 ? lookup(messages, words[0]) : std::nullopt;
        const std::optional<std::int32_t> x = words.size() == 3 ? number32(words[1]) : std::nullopt;
        const std::optional<std::int32_t> y = words.size() == 3 ? number32(words[2]) : std::nullopt;
        if (!message || !x || !y) {
            return kBadRequest;
        }
        return ok(model.deliver(window, WindowMessage::mouseAt(*message, *x, *y)));
    }
    // Reached only with a valid window number; an unknown verb without one has already been
    // answered as malformed.
    return "error unknown request " + verb;
}

std::string WindowRequestHandler::controlRequest(const std::string& verb, const std::string& rest)
{
    ServerLogic& logic = fServer.logic();
    if (verb == "sim.output") {
        logic.injectOutput(platform::unescapeProtocolText(rest));
        return "ok";
    }
    if (verb == "sim.status") {
        logic.injectStatus(platform::unescapeProtocolText(rest));
        return "ok";
    }
    if (verb == "sim.fault") {
        return faultRequest(rest);
    }
    return "error unknown request " + verb;
}

// Switches a fault on or off. "crash" stands alone; the others take a number from 0 up, so
// "refuseclose 1" turns refusing on and "refuseclose 0" turns it off, while for "hang" and
// "loaddelay" the number itself is passed on.
std::string WindowRequestHandler::faultRequest(const std::string& rest)
{
    const std::vector<std::string> words = platform::splitProtocolLine(rest, 2);
    if (words.size() == 1 && words[0] == "crash") {
        // With the callback of runSimulatorProcess this call does not return, so no reply is sent;
        // the "ok" is for callbacks that do.
        fFaults.crash();
        return "ok";
    }
    // A missing, unreadable or negative number all end up below zero and are rejected together.
    // This also covers an empty request, so words[0] is not touched below when there are no words.
    const std::int32_t value = words.size() == 2 ? number32(words[1]).value_or(-1) : -1;
    if (value < 0) {
        return kBadRequest;
    }
    if (words[0] == "hang") {
        fFaults.hang(value);
    } else if (words[0] == "refuseclose") {
        fServer.logic().setRefuseClose(value != 0);
    } else if (words[0] == "loaddelay") {
        fServer.logic().setLoadDelay(value);
    } else if (words[0] == "stayopen") {
        fServer.logic().setStayOpenAfterConfirm(value != 0);
    } else if (words[0] == "noconfirm") {
        fServer.logic().setStopWithoutConfirm(value != 0);
    } else {
        return kBadRequest;
    }
    return "ok";
}

} // namespace simulator
