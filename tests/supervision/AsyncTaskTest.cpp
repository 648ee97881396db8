// Waiting operations as coroutines on the clock seam: they read as steps, wait without blocking, and end
// cleanly when their owner goes away.

#include "supervision/AsyncTask.h"

#include "VirtualTime.h"
#include "supervision/ClockTimer.h"
#include "supervision/OperationGate.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records a step before and after the wait, so a test can see how far the coroutine has got. The
// clock waits and the step list are held by reference and must outlive the task.
TAsyncTask<int> WaitAndAnswer(TClockWaits& waits, std::uint32_t ms, int answer,
                              std::vector<std::string>& steps)
{
    steps.push_back("wait " + std::to_string(ms));
    co_await waits.Sleep(ms);
    steps.push_back("woke " + std::to_string(ms));
    co_return answer;
}

// Awaits two tasks in turn and combines their answers as 1 * 10 + 2 = 12, so a lost or swapped
// answer changes the result.
TAsyncTask<int> TwoSteps(TClockWaits& waits, std::vector<std::string>& steps)
{
    const int first = co_await WaitAndAnswer(waits, 100, 1, steps);
    const int second = co_await WaitAndAnswer(waits, 200, 2, steps);
    co_return first * 10 + second;
}

TEST(AsyncTaskTest, StepsRunInOrderAndEachWaitEndsWhenItsTimeHasPassedOnTheClock)
{
    TVirtualTime time;
    std::vector<std::string> steps;
    TAsyncTask<int> task = TwoSteps(time.Waits, steps);
    EXPECT_TRUE(steps.empty()) << "a task starts only when started or awaited";

    task.Start();
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 100"}));
    EXPECT_FALSE(task.Done()) << "starting returns at the first wait";

    // One millisecond short of the first wait, so nothing may have moved yet; the next millisecond
    // ends it and leads straight on to the second wait.
    time.RunFor(99, 1);
    EXPECT_EQ(steps.size(), 1U);
    time.RunFor(1, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 100", "woke 100", "wait 200"}));
    time.RunFor(200, 1);
    ASSERT_TRUE(task.Done());
    EXPECT_EQ(task.Result(), 12);
    // A wait that has ended must not stay registered with the clock waits.
    EXPECT_EQ(time.Waits.Count(), 0U);
}

TEST(AsyncTaskTest, AStartedTaskHandedOnIsNotStartedAgain)
{
    TVirtualTime time;
    std::vector<std::string> steps;
    TAsyncTask<int> task = TwoSteps(time.Waits, steps);
    task.Start();
    time.RunFor(100);
    TAsyncTask<int> handedOn = std::move(task);
    // Must do nothing. Resuming the coroutine here would end its second wait early and add "woke
    // 200" to the steps.
    handedOn.Start();
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 100", "woke 100", "wait 200"}));
    time.RunFor(200);
    ASSERT_TRUE(handedOn.Done());
    EXPECT_EQ(handedOn.Result(), 12);
}

TEST(AsyncTaskTest, AWaitOfNoTimeStillReturnsToTheCallerFirst)
{
    TVirtualTime time;
    std::vector<std::string> steps;
    TAsyncTask<int> task = WaitAndAnswer(time.Waits, 0, 7, steps);
    task.Start();
    EXPECT_FALSE(task.Done());
    // One poll without any advance of the clock is enough to end a wait of zero.
    time.Waits.Poll();
    ASSERT_TRUE(task.Done());
    EXPECT_EQ(task.Result(), 7);
}

TEST(AsyncTaskTest, WaitsEndInTheOrderOfTheirTimeAcrossTheWrapOfTheTickCount)
{
    TVirtualTime time;
    // Starts the tick count 50 before its largest value, so both waits fall due after it has
    // wrapped to small numbers: 100 ms later it reads 49. Comparing raw tick values would find
    // both waits due at once.
    time.Clock = platform::VirtualClock(0, std::numeric_limits<std::uint32_t>::max() - 50);
    std::vector<std::string> steps;
    TAsyncTask<int> slow = WaitAndAnswer(time.Waits, 300, 3, steps);
    TAsyncTask<int> quick = WaitAndAnswer(time.Waits, 100, 1, steps);
    slow.Start();
    quick.Start();
    time.RunFor(1000);
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 300", "wait 100", "woke 100", "woke 300"}));
}

// Marks when the coroutine's locals are destroyed.
struct LocalWitness
{
    bool& Destroyed;
    ~LocalWitness() { Destroyed = true; }
};

TAsyncTask<int> InnerWaitWithWitness(TClockWaits& waits, bool& innerDestroyed)
{
    LocalWitness witness{innerDestroyed};
    // Much longer than the outer wait, so the test can destroy the owner while this frame is still
    // alive.
    co_await waits.Sleep(60000);
    co_return 1;
}

// An owner whose operation touches its members after every wait, as a supervision unit does.
class Owner
{
public:
    Owner(TClockWaits& waits, bool& innerDestroyed) : fWaits(waits), fInnerDestroyed(innerDestroyed) {}

    bool StartOperation()
    {
        // The gate is asked before a new operation is made. Assigning to fOperation first would
        // destroy the one still waiting.
        auto pass = fGate.TryEnter();
        if (!pass) {
            return false;
        }
        fOperation = Operation(std::move(*pass));
        fOperation.Start();
        return true;
    }
    bool Busy() const { return fGate.Busy(); }
    int Steps() const { return *fSteps; }
    bool Finished() const { return fOperation.Done(); }

private:
    TAsyncTask<bool> Operation(TOperationGate::Pass pass)
    {
        // Moves the pass into a local, which is destroyed when the body ends. A coroutine's
        // parameters live as long as its frame, and fOperation keeps that frame after the end, so
        // the gate would stay busy if the pass were left in the parameter.
        const TOperationGate::Pass held = std::move(pass);
        ++*fSteps;
        co_await fWaits.Sleep(1000);
        ++*fSteps;
        co_await InnerWaitWithWitness(fWaits, fInnerDestroyed);
        ++*fSteps;
        co_return true;
    }

    TClockWaits& fWaits;
    bool& fInnerDestroyed;
    // Kept on the heap, so a step that ran after the owner's end would touch freed memory, which a
    // sanitizer can report.
    std::unique_ptr<int> fSteps = std::make_unique<int>(0);
    TOperationGate fGate;
    // Last, so that an operation still waiting ends before the members it uses are freed.
    TAsyncTask<bool> fOperation;
};

TEST(AsyncTaskTest, AnOperationWaitingWhenItsOwnerIsDestroyedEndsThereAndNeverResumes)
{
    TVirtualTime time;
    bool innerDestroyed = false;
    auto owner = std::make_unique<Owner>(time.Waits, innerDestroyed);
    ASSERT_TRUE(owner->StartOperation());
    time.RunFor(1000);
    EXPECT_EQ(owner->Steps(), 2) << "now waiting in the nested task";
    EXPECT_EQ(time.Waits.Count(), 1U);

    // Destroying the outer task's frame also destroys the nested task it is awaiting, and with it
    // the registered wait.
    owner.reset();
    EXPECT_TRUE(innerDestroyed) << "the nested task's locals are destroyed with its owner";
    EXPECT_EQ(time.Waits.Count(), 0U) << "the wait left with the operation";
    // Runs well past the 60000 ms of the nested wait, when a forgotten registration would fall
    // due.
    time.RunFor(120000, 1000); // nothing may resume on the freed owner (the sanitizers would see it)
}

TEST(AsyncTaskTest, ASecondOperationOnTheSameOwnerIsRefusedUntilTheFirstHasEnded)
{
    TVirtualTime time;
    bool innerDestroyed = false;
    Owner owner(time.Waits, innerDestroyed);
    ASSERT_TRUE(owner.StartOperation());
    EXPECT_TRUE(owner.Busy());
    EXPECT_FALSE(owner.StartOperation());
    EXPECT_EQ(owner.Steps(), 1) << "the refused operation did not run a step";

    // Exactly the 1000 ms of the first wait plus the 60000 ms of the nested one.
    time.RunFor(61000, 1000);
    EXPECT_TRUE(owner.Finished());
    EXPECT_EQ(owner.Steps(), 3);
    EXPECT_FALSE(owner.Busy());
    // The gate is free again, so the finished task may be replaced. This new operation is still
    // waiting when the owner goes out of scope.
    EXPECT_TRUE(owner.StartOperation());
}

TEST(AsyncTaskTest, WhileTwoOperationsWaitLongATimerOfAThirdStillFiresEverySecond)
{
    TVirtualTime time;
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    Owner first(time.Waits, firstDestroyed);
    Owner second(time.Waits, secondDestroyed);
    int cycles = 0;
    TClockTimer cycle(time.Clock, 1000, [&cycles] { ++cycles; });
    time.AlsoPoll([&cycle] { cycle.Poll(); });
    cycle.Start();

    first.StartOperation();
    second.StartOperation();
    // Each operation needs 61000 ms, so both are still waiting after 30000 ms, while the timer
    // should have fired 30000 / 1000 = 30 times.
    time.RunFor(30000, 100);
    EXPECT_TRUE(first.Busy());
    EXPECT_TRUE(second.Busy());
    EXPECT_EQ(cycles, 30);
}

} // namespace
