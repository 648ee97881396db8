/*
 * Builds a text snapshot of the program's windows by putting protocol requests to the request
 * handler itself, so the file carries the same values as live replies. The snapshot is compared
 * with the last one published, and the file is replaced when they differ. The handler and the
 * model are held by reference and must outlive the publisher.
 */
#include "simulator/host/WindowDescriptionPublisher.h"

#include <array>
#include <fstream>

namespace simulator {

WindowDescriptionPublisher::WindowDescriptionPublisher(std::filesystem::path file,
                                                       WindowRequestHandler& handler,
                                                       const WindowModel& model)
    : fFile(std::move(file)), fHandler(handler), fModel(model)
{
}

WindowDescriptionPublisher::~WindowDescriptionPublisher()
{
    // The error code overload does not throw, so a file that was never written does no harm here.
    std::error_code error;
    std::filesystem::remove(fFile, error);
}

void WindowDescriptionPublisher::addLine(std::string& content, const std::string& request)
{
    std::string reply = fHandler.handle(request);
    if (!reply.starts_with("ok")) {
        return;
    }
    // Drops "ok" and the space after it: for "children 7", the reply "ok 8 9" gives "children 7",
    // a tab and "8 9". A bare "ok" leaves nothing after the tab.
    reply.erase(0, reply.size() > 2 ? 3 : 2);
    content += request + '\t' + reply + '\n';
}

std::string WindowDescriptionPublisher::describe()
{
    static const std::array<const char*, 7> verbs{"exists", "class",   "rect",     "id",
                                                  "owner",  "visible", "minimized"};
    std::string content;
    addLine(content, "windows " + std::to_string(fModel.uiThread()));
    for (const platform::WindowHandle window : fModel.topLevelWindows(fModel.uiThread())) {
        const std::string handle = std::to_string(window);
        addLine(content, "children " + handle);
        addLine(content, "describechildren " + handle);
        std::vector<platform::WindowHandle> windows = fModel.descendants(window);
        // The top-level window joins its descendants, so it gets the lines of the verbs too.
        windows.insert(windows.begin(), window);
        for (const platform::WindowHandle each : windows) {
            for (const char* verb : verbs) {
                addLine(content, std::string(verb) + ' ' + std::to_string(each));
            }
        }
    }
    return content;
}

void WindowDescriptionPublisher::publish()
{
    std::string content = describe();
    if (content == fPublished) {
        return;
    }
    // Written beside and renamed, so that a reader never sees half a file.
    const std::filesystem::path written = fFile.string() + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(written, fFile, error);
    // Remembered only once the rename has worked, so a failed write is tried again at the next
    // call.
    if (!error) {
        fPublished = std::move(content);
    }
}

} // namespace simulator
