/*
 * Runs one thread that gives each registered client a turn to call workOnCarts, then sleeps a
 * short or long period. add, remove and wake change the shared client list or last-audio time
 * under the lock, which the thread releases during every turn. remove blocks until that client's
 * turn ends.
 */
#include "engine/CartWorker.h"

#include <algorithm>

#include <pthread.h>

CartWorker::CartWorker()
{
    clients.reserve (16);
    thread = std::thread ([this] { run(); });

    // Named before any processor holding the worker exists, whether the thread has run yet or not.
    pthread_setname_np (thread.native_handle(), threadName);
}

CartWorker::~CartWorker()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        // Set under the lock, so run either sees it before waiting or gets the notify.
        stopping = true;
    }

    wakeUp.notify_one();
    thread.join();
}

void CartWorker::add (Client& client)
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        clients.push_back (&client);
    }

    wake();
}

void CartWorker::remove (Client& client)
{
    std::unique_lock<std::mutex> hold (lock);
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
    // Erasing first stops further turns; the wait then covers a turn already begun.
    turnEnded.wait (hold, [&] { return inTurn != &client; });
}

void CartWorker::wake()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        lastAudio = std::chrono::steady_clock::now();
    }

    wakeUp.notify_one();
}

void CartWorker::run()
{
    std::vector<Client*> round;
    round.reserve (16);
    std::unique_lock<std::mutex> hold (lock);

    while (! stopping)
    {
        // A copy, because clients can change while the lock is released for a turn.
        round = clients;

        for (auto* client : round)
        {
            // Removed since the round began: no turn.
            if (std::find (clients.begin(), clients.end(), client) == clients.end())
                continue;

            inTurn = client;
            hold.unlock();
            const bool audioRan = client->workOnCarts();
            hold.lock();
            inTurn = nullptr;
            turnEnded.notify_all();

            if (audioRan)
                lastAudio = std::chrono::steady_clock::now();
        }

        // Audio noted 500 ms ago gives a 2 ms wait; 1500 ms ago gives 250 ms.
        const bool busy = std::chrono::steady_clock::now() - lastAudio < idleAfter;
        (busy ? waitsBusy : waitsIdle).fetch_add (1, std::memory_order_release);
        wakeUp.wait_for (hold, busy ? busyPeriod : idlePeriod);
    }
}
