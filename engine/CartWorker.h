#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// One thread shared by every processor in the process (held through a
// juce::SharedResourcePointer, so it runs while a processor exists). Every couple of
// milliseconds it gives each processor a turn to make the carts that a change on the
// audio thread asks for, and to free the carts the audio thread handed back: the
// audio thread itself cannot wake anyone without a system call.
class CartWorker
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;

        // Called on the worker's thread; must not wait for locks held for long.
        virtual void workOnCarts() = 0;
    };

    // How often each client gets its turn.
    static constexpr int periodMilliseconds = 2;

    CartWorker();
    ~CartWorker();

    void add (Client& client);

    // Returns once the client is not in a turn and will get none again.
    void remove (Client& client);

private:
    void run();

    std::mutex lock;
    std::condition_variable wake;
    std::vector<Client*> clients;
    bool stopping = false;
    std::thread thread;
};
