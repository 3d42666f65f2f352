// Runs the built command as a user would: real clock, real name, real wait.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using seconds = std::chrono::duration<double>;

const char* command_path()
{
    const char* path = std::getenv("STAGGER");
    return path != nullptr ? path : "stagger";
}

enum class output { pipe, closed_pipe, closed };

struct child {
    pid_t pid = -1;
    int out = -1; // read end of the child's standard output, when piped
    std::chrono::steady_clock::time_point started;
};

// Starts the command with exactly these arguments (no program name is added).
child start(const std::vector<std::string>& args, output how = output::pipe)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (how != output::closed && pipe(fds) != 0)
        std::abort();
    if (how == output::closed_pipe) {
        close(fds[0]);
        fds[0] = -1;
    }
    child c;
    c.started = std::chrono::steady_clock::now();
    c.pid = fork();
    if (c.pid == 0) {
        if (how == output::closed)
            close(STDOUT_FILENO);
        else {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[1]);
            if (fds[0] >= 0)
                close(fds[0]);
        }
        char* const no_env[] = {nullptr};
        execve(command_path(), argv.data(), no_env);
        _exit(127);
    }
    if (fds[1] >= 0)
        close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads what the child writes until it closes its output or the timeout passes.
std::string read_line(const child& c, std::chrono::milliseconds timeout = 5000ms)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t got = read(c.out, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

struct outcome {
    int wait_status = 0;
    std::string output;
    double elapsed = 0; // seconds, from start to exit
    double cpu = 0;     // seconds of user and system time
};

outcome finish(child& c)
{
    outcome o;
    if (c.out >= 0) {
        char buffer[256];
        ssize_t got;
        while ((got = read(c.out, buffer, sizeof buffer)) > 0)
            o.output.append(buffer, static_cast<size_t>(got));
        close(c.out);
        c.out = -1;
    }
    rusage usage{};
    while (wait4(c.pid, &o.wait_status, 0, &usage) < 0 && errno == EINTR) {
    }
    o.elapsed = seconds(std::chrono::steady_clock::now() - c.started).count();
    o.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return o;
}

outcome run(const std::vector<std::string>& args, output how = output::pipe)
{
    child c = start(args, how);
    return finish(c);
}

int exit_status(const outcome& o) { return WIFEXITED(o.wait_status) ? WEXITSTATUS(o.wait_status) : -1; }

TEST(Usage, WithoutBoundsPrintsUsageAndFails)
{
    const outcome o = run({command_path()});
    EXPECT_EQ(exit_status(o), 1);
    EXPECT_EQ(o.output, std::string("Usage:  ") + command_path() + " min-sec max-sec\n");
}

TEST(Usage, EmptyArgumentVectorShowsTheProgramName)
{
    const outcome o = run({});
    EXPECT_EQ(exit_status(o), 1);
    EXPECT_EQ(o.output, "Usage:  stagger min-sec max-sec\n");
}

TEST(Usage, InvokedNameIsShownAsGiven)
{
    const outcome o = run({"any name at all"});
    EXPECT_EQ(exit_status(o), 1);
    EXPECT_EQ(o.output, "Usage:  any name at all min-sec max-sec\n");
}

// A one-character name weighs 0, so it draws the lower bound at any time for
// spans up to 862 seconds: the announcement shows how the bounds were read.
TEST(Bounds, OrderAndDefaultsShowInTheAnnouncement)
{
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"0", "0"}, "sleep.. 0 sec.\n"},
        {{"9", "1", "A"}, "sleep.. 1 sec.\n"}, // 9 and 1 give 1..9
        {{"1", "9", "A"}, "sleep.. 1 sec.\n"},
        {{"x", "0", "A"}, "sleep.. 0 sec.\n"},  // 0..10
        {{"x", "1", "A"}, "sleep.. 1 sec.\n"},  // 1..10: x took 10, not 0
        {{"-1", "1", "A"}, "sleep.. 1 sec.\n"}, // a sign is not a digit
        {{"1", "1", "A", "fifth", "sixth"}, "sleep.. 1 sec.\n"},
        {{"4294967296", "4294967296"}, "sleep.. 0 sec.\n"}, // wraps to 0
        {{"1", "1", ""}, "sleep.. 1 sec.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{command_path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome o = run(args);
        EXPECT_EQ(exit_status(o), 0) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(o.output, c.line) << c.args[0] << " " << c.args[1];
    }
}

TEST(Wait, OneSecondIsOneSecondWithoutCpu)
{
    const outcome o = run({command_path(), "1", "1"});
    EXPECT_EQ(exit_status(o), 0);
    EXPECT_EQ(o.output, "sleep.. 1 sec.\n");
    EXPECT_GE(o.elapsed, 1.0);
    EXPECT_LT(o.elapsed, 1.5);
    EXPECT_LT(o.cpu, 0.1) << "the wait must not spin";
}

TEST(Wait, StopAndContinueResumesForTheRestOfTheSecond)
{
    child c = start({command_path(), "1", "1"});
    std::this_thread::sleep_for(200ms);
    kill(c.pid, SIGSTOP);
    std::this_thread::sleep_for(300ms);
    kill(c.pid, SIGCONT);
    const outcome o = finish(c);
    EXPECT_EQ(exit_status(o), 0);
    // Restarting the second after the stop would take 1.5 s.
    EXPECT_GE(o.elapsed, 1.0);
    EXPECT_LT(o.elapsed, 1.4);
}

TEST(Wait, AnnouncementArrivesBeforeTheWaitAndInterruptEndsIt)
{
    child c = start({command_path(), "30", "30"});
    EXPECT_EQ(read_line(c), "sleep.. 30 sec.\n");
    kill(c.pid, SIGTERM);
    const outcome o = finish(c);
    ASSERT_TRUE(WIFSIGNALED(o.wait_status));
    EXPECT_EQ(WTERMSIG(o.wait_status), SIGTERM);
    EXPECT_LT(o.elapsed, 10.0);
}

TEST(Output, BrokenPipeStillWaitsAndSucceeds)
{
    const outcome o = run({command_path(), "1", "1"}, output::closed_pipe);
    EXPECT_EQ(exit_status(o), 0);
    EXPECT_GE(o.elapsed, 1.0);
}

TEST(Output, ClosedStandardOutputStillSucceeds)
{
    EXPECT_EQ(exit_status(run({command_path(), "0", "0"}, output::closed)), 0);
    EXPECT_EQ(exit_status(run({command_path()}, output::closed)), 1);
}

TEST(Draw, SameNameAndBoundsInTheSameSecondDrawTheSameDelay)
{
    // Wide bounds, so that different draws would show; the waits are cut short.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        child a = start({command_path(), "1000", "100000", "WS-0042"});
        child b = start({command_path(), "1000", "100000", "WS-0042"});
        const std::string line_a = read_line(a);
        const std::string line_b = read_line(b);
        const std::time_t after = std::time(nullptr);
        kill(a.pid, SIGKILL);
        kill(b.pid, SIGKILL);
        finish(a);
        finish(b);
        if (before != after)
            continue; // the runs may straddle a second
        EXPECT_EQ(line_a, line_b);
        EXPECT_EQ(line_a.rfind("sleep.. ", 0), 0u) << line_a;
        return;
    }
    FAIL() << "no two runs fell in the same second";
}

} // namespace
