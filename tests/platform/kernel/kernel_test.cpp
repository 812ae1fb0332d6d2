// Kernel objects, threads, simulated processes and the device clock.
#include "platform/kernel/host_threads.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace kernel;

namespace {

// Every test runs on a device thread of its own process, with the virtual clock.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { SetClockMode(ClockMode::Virtual); }
    AttachedProcess self{u"\\Windows\\test.exe"};
};

// Runs image entry in a new simulated process and returns its exit code.
DWORD RunProcess(ProgramEntry entry, const WideStr& commandLine = {}) {
    static ProgramImage image;
    image = ProgramImage{"kernel-test", entry, nullptr};
    auto process = StartProcess(&image, u"\\Program Files\\Test\\other.exe", commandLine);
    HANDLE handle = AddHandle(process);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(handle, &code));
    CloseHandle(handle);
    return code;
}

} // namespace

TEST_F(KernelTest, NamedMutexOfAnotherProcessReportsAlreadyExists) {
    HANDLE first = CreateMutexW(nullptr, FALSE, u"Test_App_Mutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    const DWORD code = RunProcess([](HINSTANCE, LPCWSTR) -> int {
        HANDLE second = CreateMutexW(nullptr, FALSE, u"Test_App_Mutex");
        const DWORD error = GetLastError();
        CloseHandle(second);
        return static_cast<int>(error);
    });
    EXPECT_EQ(code, ERROR_ALREADY_EXISTS);

    // Once every handle is closed the name is free again.
    CloseHandle(first);
    HANDLE again = CreateMutexW(nullptr, FALSE, u"Test_App_Mutex");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST_F(KernelTest, MutexOwnershipAndAbandonment) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    // Recursive ownership by the creator; another thread cannot take it meanwhile.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    struct Probe {
        HANDLE mutex;
        DWORD result;
    } probe{mutex, 0};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* waiter = static_cast<Probe*>(p);
            waiter->result = WaitForSingleObject(waiter->mutex, 100);
            return 0;
        },
        &probe, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(probe.result, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    // A thread that ends while owning the mutex abandons it.
    thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 0); }, mutex, 0,
        nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST_F(KernelTest, EventsWakeWaitersAndResetAsCreated) {
    HANDLE autoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);

    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID event) -> DWORD {
            Sleep(500);
            SetEvent(static_cast<HANDLE>(event));
            return 7;
        },
        autoEvent, 0, nullptr);
    const DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(autoEvent, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount() - before, 500u);
    // The automatic event was consumed by the wait.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    CloseHandle(autoEvent);
    CloseHandle(manualEvent);
    EXPECT_FALSE(CloseHandle(autoEvent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(KernelTest, VirtualSleepCostsNoHostTime) {
    const DWORD before = GetTickCount();
    const auto hostBefore = std::chrono::steady_clock::now();
    Sleep(25000);
    const auto hostElapsed = std::chrono::steady_clock::now() - hostBefore;
    EXPECT_EQ(GetTickCount() - before, 25000u);
    EXPECT_LT(hostElapsed, std::chrono::seconds(5));
}

TEST_F(KernelTest, VirtualClockWaitsForEveryThreadToBlock) {
    // While a device thread is busy, another thread's Sleep cannot move the clock past it.
    static std::atomic<bool> release{false};
    static std::atomic<DWORD> tickSeenByWorker{0};
    release = false;
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!release.load())
                std::this_thread::yield();
            tickSeenByWorker = GetTickCount();
            return 0;
        },
        nullptr, 0, nullptr);
    const DWORD before = GetTickCount();
    std::thread host([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    Sleep(1000);
    host.join();
    EXPECT_EQ(tickSeenByWorker.load(), before);
    EXPECT_EQ(GetTickCount() - before, 1000u);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
}

TEST_F(KernelTest, WaitForIdleReturnsWhenOthersBlock) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID e) -> DWORD {
            WaitForSingleObject(static_cast<HANDLE>(e), INFINITE);
            return 0;
        },
        event, 0, nullptr);
    const DWORD before = GetTickCount();
    WaitForIdle();
    // Going idle does not move the clock.
    EXPECT_EQ(GetTickCount(), before);
    SetEvent(event);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    CloseHandle(event);
}

TEST_F(KernelTest, ProcessLocalValuesArePerProcess) {
    static ProcessLocal<int> value;
    value = 11;
    const DWORD other = RunProcess([](HINSTANCE, LPCWSTR) -> int {
        const int seen = value.Get();
        value = 22;
        return seen;
    });
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(value.Get(), 11);
}

TEST_F(KernelTest, ProcessLocalValuesBeyondTheIndexedOnesArePerProcessToo) {
    // More values than a process finds by index, so that the last are found by key alone.
    static std::array<ProcessLocal<int>, Process::kIndexedSlots + 8> values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(i) + 1;
    const DWORD other = RunProcess([](HINSTANCE, LPCWSTR) -> int {
        int changed = 0;
        for (auto& each : values) {
            changed += each.Get() != 0 ? 1 : 0;
            each = -1;
        }
        return changed;
    });
    EXPECT_EQ(other, 0u);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].Get(), static_cast<int>(i) + 1) << i;
}

TEST_F(KernelTest, ProcessesHaveTheirOwnModuleAndFileName) {
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), 17u);
    EXPECT_EQ(WideStr(path), u"\\Windows\\test.exe");
    // A short buffer gets the cut text.
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 5), 4u);
    EXPECT_EQ(WideStr(path), u"\\Win");

    static HINSTANCE mine;
    mine = GetModuleHandleW(nullptr);
    const DWORD code = RunProcess(
        [](HINSTANCE instance, LPCWSTR commandLine) -> int {
            WCHAR file[MAX_PATH];
            GetModuleFileNameW(instance, file, MAX_PATH);
            const bool ok = instance != mine &&
                            WideStr(file) == u"\\Program Files\\Test\\other.exe" &&
                            WideStr(commandLine) == u"-startup";
            return ok ? 1 : 0;
        },
        u"-startup");
    EXPECT_EQ(code, 1u);
}

TEST_F(KernelTest, DeviceLibrariesAndVersion) {
    HMODULE coredll = LoadLibraryW(u"coredll.dll");
    ASSERT_NE(coredll, nullptr);
    EXPECT_NE(GetProcAddressW(coredll, u"UnregisterFunc1"), nullptr);
    EXPECT_EQ(GetProcAddressW(coredll, u"NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(coredll));
    EXPECT_EQ(LoadLibraryW(u"missing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    SetOSMajorVersion(4);
    GetVersionExW(&info);
    EXPECT_EQ(info.dwMajorVersion, 4u);
    SetOSMajorVersion(5);
}

TEST_F(KernelTest, ThreadsOfAnEndedProcessStopAtTheirNextWait) {
    // A worker sleeping past its process's end must not run the program's code again.
    static std::atomic<int> steps;
    steps = 0;
    const DWORD code = RunProcess([](HINSTANCE, LPCWSTR) -> int {
        HANDLE worker = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                steps = 1;
                Sleep(25000);
                steps = 2;
                return 0;
            },
            nullptr, 0, nullptr);
        CloseHandle(worker);
        while (steps.load() == 0)
            Sleep(1);
        return 7;
    });
    EXPECT_EQ(code, 7u);
    Sleep(60000);
    EXPECT_EQ(steps.load(), 1);
}

TEST_F(KernelTest, IdleObserverHearsTheLastRunningThreadWaitAndNothingWhileOneRuns) {
    // A front end composes when it hears this, so it must hear it once the last busy thread
    // waits, and never while a thread still runs (a frame would show a half-drawn screen).
    static std::atomic<int> calls;
    static std::atomic<bool> release;
    calls = 0;
    release = false;
    SetIdleObserver([] { ++calls; });
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!release.load())
                std::this_thread::yield();
            return 0;
        },
        nullptr, 0, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int whileWorkerRan = -1;
    int afterWorkerEnded = -1;
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        whileWorkerRan = calls.load();
        release = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (calls.load() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        afterWorkerEnded = calls.load();
        SetEvent(done);
    });
    // The test's thread waits here the whole time: the worker runs, then ends.
    WaitForSingleObject(done, INFINITE);
    host.join();
    const int afterWake = calls.load();
    SetIdleObserver({});
    EXPECT_EQ(whileWorkerRan, 0);
    EXPECT_GE(afterWorkerEnded, 1);
    EXPECT_EQ(afterWake, afterWorkerEnded) << "a thread that runs again does not report idle";
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    CloseHandle(done);
}

TEST_F(KernelTest, RealClockTimersFireOnTimeWhileTheDeviceIsIdle) {
    // Nothing polls while the device waits, yet a wait with a deadline ends when it comes due.
    SetClockMode(ClockMode::Real);
    static std::atomic<int> calls;
    calls = 0;
    SetIdleObserver([] { ++calls; });
    const auto before = std::chrono::steady_clock::now();
    Sleep(40);
    const auto elapsed = std::chrono::steady_clock::now() - before;
    SetIdleObserver({});
    SetClockMode(ClockMode::Virtual);
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_EQ(calls.load(), 1) << "one wait is one idle report";
}

// Host threads wait for work once theirs has ended: reserved ones take the next work, a reused
// thread starts with no last error, and no more than a few are left waiting after a burst.
TEST(HostThreadsTest, ReservedThreadsTakeWorkAndStartItClean) {
    host_threads::Reserve(2);
    ASSERT_GE(host_threads::Waiting(), 2);
    // Works one after another, each leaving an error behind: more of them than threads wait, so
    // some thread runs a second one, which must start clean all the same.
    std::vector<std::thread::id> ranOn;
    int dirty = 0;
    for (int i = 0; i < 20; ++i) {
        std::atomic<bool> done{false};
        host_threads::Start([&] {
            dirty += GetLastError() != ERROR_SUCCESS ? 1 : 0;
            ranOn.push_back(std::this_thread::get_id());
            SetLastError(ERROR_FILE_NOT_FOUND);
            done = true;
        });
        while (!done.load())
            std::this_thread::yield();
    }
    std::sort(ranOn.begin(), ranOn.end());
    EXPECT_NE(std::adjacent_find(ranOn.begin(), ranOn.end()), ranOn.end())
        << "no thread ran a second work";
    EXPECT_EQ(dirty, 0);

    std::atomic<int> running{0};
    std::atomic<bool> release{false};
    for (int i = 0; i < 20; ++i)
        host_threads::Start([&] {
            ++running;
            while (!release.load())
                std::this_thread::yield();
            --running;
        });
    while (running.load() != 20)
        std::this_thread::yield();
    release = true;
    while (running.load() != 0)
        std::this_thread::yield();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (host_threads::Waiting() < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(host_threads::Waiting(), 8);
}
