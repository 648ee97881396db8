/*
 * Starts a program through two forks, so that it belongs to a session of its own and never becomes
 * a child this process must collect. runDetached prepares the arguments, environment and folder
 * first, because memory should not be allocated between fork and exec. A pipe then brings back the
 * error number of a failed step, or closes empty once execve has succeeded.
 */
#include "platform/desktop/DesktopProgramRunner.h"

#include "platform/Text.h"
#include "platform/desktop/WindowProtocol.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Quotes may open inside a word and are dropped: x"y z" gives the one word xy z, and "" gives an
// empty word. An unclosed quote runs to the end of the text.
std::vector<std::string> splitParameters(const std::string& parameters)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

bool isExecutableFile(const std::string& path)
{
    // Folders usually carry the execute bit too, hence the test for a regular file.
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The pointers lead into the strings themselves, so the texts must outlive them and stay
// unchanged. execve needs the closing null.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child: only calls that are safe between fork and exec.
[[noreturn]] void startGrandchild(int errorPipe, const char* folder, char** arguments, char** environment)
{
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
        const int error = errno;
        (void)!write(errorPipe, &error, sizeof error);
    }
    // Also reached when the second fork failed, after the error was written. _exit skips the exit
    // handlers and stream buffers copied from the parent.
    if (grandchild != 0) {
        _exit(0);
    }
    if (folder[0] != '\0' && chdir(folder) != 0) {
        const int error = errno;
        (void)!write(errorPipe, &error, sizeof error);
        _exit(127);
    }
    execve(arguments[0], arguments, environment);
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(127);
}

} // namespace

bool runDetached(const std::u16string& file, const std::u16string& parameters, const std::u16string& workingFolder,
                 ShowMode showMode)
{
    const std::string program = toUtf8(file);
    // As the shell's "open" fails on a file that is not there: the desktop's opener would start all the
    // same and only then complain.
    struct stat info{};
    if (stat(program.c_str(), &info) != 0) {
        return false;
    }
    std::vector<std::string> arguments;
    if (isExecutableFile(program)) {
        arguments.push_back(program);
    } else {
        arguments = {"/usr/bin/xdg-open", program};
    }
    for (std::string& word : splitParameters(toUtf8(parameters))) {
        arguments.push_back(std::move(word));
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // An inherited show mode is left out, so that the program finds only the one added below.
        if (!std::string(*variable).starts_with("PENDREL_SHOW_MODE=")) {
            environment.emplace_back(*variable);
        }
    }
    environment.push_back(std::string("PENDREL_SHOW_MODE=") + showModeWord(showMode));
    std::vector<char*> argumentPointers = pointersTo(arguments);
    std::vector<char*> environmentPointers = pointersTo(environment);
    const std::string folder = toUtf8(workingFolder);

    int errorPipe[2];
    // Close-on-exec is what makes a successful execve close the last writing end.
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(errorPipe[0]);
        startGrandchild(errorPipe[1], folder.c_str(), argumentPointers.data(), environmentPointers.data());
    }
    // The parent's own writing end must go before the read, which would otherwise wait forever
    // after a successful start.
    close(errorPipe[1]);
    int error = 0;
    const bool forked = child > 0;
    if (forked) {
        // Returns quickly, since the child exits right after its fork, and leaves no zombie.
        waitpid(child, nullptr, 0);
    }
    // The pipe closes without data when the program was executed.
    const bool failed = read(errorPipe[0], &error, sizeof error) > 0;
    close(errorPipe[0]);
    return forked && !failed;
}

} // namespace platform
