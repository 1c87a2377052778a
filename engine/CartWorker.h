#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// One thread shared by every processor in the process (held through a
// juce::SharedResourcePointer, so it runs while a processor exists). It gives each
// processor a turn to make the carts that a change on the audio thread asks for, to
// free the carts the audio thread handed back and to pass on what the audio thread
// noted: the audio thread itself cannot wake anyone without a system call, so the
// worker looks often while audio runs and seldom while none does.
class CartWorker
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;

        // Called on the worker's thread, never for two clients at once. Must not wait
        // for locks held for long. Returns whether audio ran since the last turn.
        virtual bool workOnCarts() = 0;
    };

    // How often each client gets its turn while some client runs audio, and while
    // none has for idleAfter.
    static constexpr std::chrono::milliseconds busyPeriod { 2 };
    static constexpr std::chrono::milliseconds idlePeriod { 250 };
    static constexpr std::chrono::milliseconds idleAfter { 1000 };

    static constexpr const char* threadName = "Wobble carts";

    CartWorker();
    ~CartWorker();

    // Neither waits for another client's turn.
    void add (Client& client);

    // Returns once the client is not in a turn and will get none again.
    void remove (Client& client);

    // Audio is about to start: look often from now on.
    void wake();

    // How many times the worker has waited the busy and the idle period so far: what it
    // decided, whatever the scheduler made of it.
    std::uint64_t busyWaits() const noexcept { return waitsBusy.load (std::memory_order_acquire); }
    std::uint64_t idleWaits() const noexcept { return waitsIdle.load (std::memory_order_acquire); }

private:
    void run();

    std::mutex lock;   // guards the fields below; never held during a turn
    std::condition_variable wakeUp, turnEnded;
    std::vector<Client*> clients;
    Client* inTurn = nullptr;
    std::chrono::steady_clock::time_point lastAudio;
    bool stopping = false;
    std::atomic<std::uint64_t> waitsBusy { 0 }, waitsIdle { 0 };
    std::thread thread;
};
