#include "engine/CartWorker.h"

#include <algorithm>
#include <chrono>

CartWorker::CartWorker()
{
    clients.reserve (16);
    thread = std::thread ([this] { run(); });
}

CartWorker::~CartWorker()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        stopping = true;
    }

    wake.notify_one();
    thread.join();
}

void CartWorker::add (Client& client)
{
    const std::lock_guard<std::mutex> hold (lock);
    clients.push_back (&client);
}

void CartWorker::remove (Client& client)
{
    // The turns are given under the lock, so none is in progress once it is held.
    const std::lock_guard<std::mutex> hold (lock);
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
}

void CartWorker::run()
{
    std::unique_lock<std::mutex> hold (lock);

    while (! stopping)
    {
        for (auto* client : clients)
            client->workOnCarts();

        wake.wait_for (hold, std::chrono::milliseconds (periodMilliseconds));
    }
}
