#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// A waiting operation written as a coroutine: it reads as its numbered steps, but yields to the event
// loop at every wait instead of blocking the interface thread.
//
// The task starts lazily: either an owner calls Start, or another task awaits it. The object owns the
// coroutine frame; destroying it while the coroutine waits ends the operation there, destroying the
// locals of every nested task it awaits (their waits unregister themselves), so nothing resumes on
// freed objects. The result is read once the task is Done.
template <typename T> class TAsyncTask
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type
    {
        std::optional<T> fValue;
        std::exception_ptr fError;
        std::coroutine_handle<> fContinuation;

        TAsyncTask get_return_object() { return TAsyncTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct ResumeAwaiter
            {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle self) noexcept
                {
                    const auto next = self.promise().fContinuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ResumeAwaiter{};
        }
        template <typename U> void return_value(U&& value) { fValue.emplace(std::forward<U>(value)); }
        void unhandled_exception() { fError = std::current_exception(); }
    };

    TAsyncTask() = default;
    TAsyncTask(TAsyncTask&& other) noexcept
        : fHandle(std::exchange(other.fHandle, {})), fStarted(std::exchange(other.fStarted, false))
    {
    }
    TAsyncTask& operator=(TAsyncTask&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fHandle = std::exchange(other.fHandle, {});
            fStarted = std::exchange(other.fStarted, false);
        }
        return *this;
    }
    TAsyncTask(const TAsyncTask&) = delete;
    TAsyncTask& operator=(const TAsyncTask&) = delete;
    ~TAsyncTask() { Reset(); }

    // Runs the task up to its first wait (or to its end).
    void Start()
    {
        if (fHandle && !fStarted) {
            fStarted = true;
            fHandle.resume();
        }
    }
    bool Valid() const { return static_cast<bool>(fHandle); }
    bool Done() const { return fHandle && fHandle.done(); }
    // The value the task returned; rethrows what escaped it.
    T Result() const
    {
        auto& promise = fHandle.promise();
        if (promise.fError) {
            std::rethrow_exception(promise.fError);
        }
        return *promise.fValue;
    }
    // Ends the task where it waits, or frees a finished one.
    void Reset()
    {
        if (fHandle) {
            std::exchange(fHandle, {}).destroy();
        }
        fStarted = false;
    }

    auto operator co_await() && noexcept
    {
        struct Awaiter
        {
            Handle fTask;
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
            {
                fTask.promise().fContinuation = awaiting;
                return fTask;
            }
            T await_resume()
            {
                auto& promise = fTask.promise();
                if (promise.fError) {
                    std::rethrow_exception(promise.fError);
                }
                return std::move(*promise.fValue);
            }
        };
        fStarted = true;
        return Awaiter{fHandle};
    }

private:
    explicit TAsyncTask(Handle handle) : fHandle(handle) {}

    Handle fHandle;
    bool fStarted = false;
};
