/*
 * Each signal keeps its slots in a circular doubly linked list around a sentinel node, in the
 * order they were connected. connect appends a node that calls the receiver's member. It also
 * makes a Connection that the signal owns by shared_ptr and the receiver sees through a weak_ptr,
 * so either side's destructor can unlink the slot. Nodes are reference counted: the ring holds one
 * count on each, and an emission holds one on the node it stands on, so a node unlinked
 * mid-emission is freed only when the walk leaves it. Only signals with a void result are defined.
 */
#pragma once

// The editor's own signal/slot library. A component owns a Signal and emits it; a
// receiver derives from Signals::Trackable and connects one of its member functions.
// A connection dies with whichever side dies first. Message thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Signals
{
namespace Lib
{
    // A numbered argument position: the std::is_placeholder specialization below makes std::bind
    // pass the signal's Nth argument here.
    template <int N>
    struct Placeholder {};

    template <typename Signature>
    struct SignatureResult;

    template <typename Result, typename... Args>
    struct SignatureResult<Result (Args...)> { using type = Result; };

    // Has no signature, so a Trackable can disconnect connections of any signal type through one
    // list.
    class ConnectionBase
    {
    public:
        virtual ~ConnectionBase() = default;
        virtual void disconnect() = 0;
    };

    template <typename Signature, typename Collector>
    class ProtoSignal;

    template <typename Signature, typename Collector>
    class Connection;
}

//==============================================================================
class Trackable
{
public:
    Trackable() = default;
    Trackable (const Trackable&) = delete;
    Trackable& operator= (const Trackable&) = delete;

    // Unlinks every slot whose connection is still alive, so no signal calls into this object
    // after it is gone; entries whose signal died have expired and fail to lock.
    virtual ~Trackable()
    {
        for (auto& weak : connections)
            if (auto connection = weak.lock())
                connection->disconnect();

        connections.clear();
    }

private:
    template <typename Signature, typename Collector>
    friend class Lib::ProtoSignal;

    // The signal owns each connection; a connection whose signal is destroyed simply expires here.
    std::vector<std::weak_ptr<Lib::ConnectionBase>> connections;
};

namespace Lib
{
    //==============================================================================
    template <typename Result>
    struct CollectorDefault {};

    template <typename Collector, typename Signature>
    struct CollectorInvocation;

    // Void results: nothing is gathered and emission never stops early.
    template <typename... Args>
    struct CollectorInvocation<CollectorDefault<void>, void (Args...)>
    {
        static bool invoke (CollectorDefault<void>&, const std::function<void (Args...)>& callback, const Args&... args)
        {
            callback (args...);
            return true;
        }
    };

    //==============================================================================
    template <typename Collector, typename... Args>
    class ProtoSignal<void (Args...), Collector> : private CollectorInvocation<Collector, void (Args...)>
    {
    public:
        using CallbackFunction = std::function<void (Args...)>;
        using ConnectionType = Connection<void (Args...), Collector>;

        struct SlotNode
        {
            SlotNode* next = nullptr;
            SlotNode* prev = nullptr;
            CallbackFunction callback;
            // One count for the ring's link, plus one for each emission standing on the node.
            int useCount = 1;
        };

        ProtoSignal() = default;
        ProtoSignal (const ProtoSignal&) = delete;
        ProtoSignal& operator= (const ProtoSignal&) = delete;

        virtual ~ProtoSignal()
        {
            // Clearing connections while callbackRing is still set lets each destroyed
            // Connection's disconnect find and unlink its node; releaseRing then unlinks whatever
            // slots remain.
            connections.clear();
            releaseRing();
        }

        // The member may take fewer arguments than the signal passes; the rest are dropped.
        template <typename Object, typename Class, typename... MemberArgs>
        void connect (Object* object, void (Class::*member) (MemberArgs...))
        {
            static_assert (std::is_base_of<Trackable, Object>::value, "receivers derive from Signals::Trackable");
            // Only the count is checked; each kept argument must still convert to the member's
            // parameter type for bind to compile.
            static_assert (sizeof... (MemberArgs) <= sizeof... (Args), "the member takes more arguments than the signal passes");

            ensureRing();

            auto* node = new SlotNode();
            node->callback = bindMember (object, member, std::make_index_sequence<sizeof... (MemberArgs)>());

            // Linking just before the sentinel appends at the tail, so slots run in connection
            // order.
            auto* head = callbackRing;
            node->prev = head->prev;
            node->next = head;
            head->prev->next = node;
            head->prev = node;

            // The connection keeps the address of callbackRing rather than its value, so it always
            // looks at the signal's current ring.
            auto connection = std::make_shared<ConnectionType> (&callbackRing, node);
            static_cast<Trackable&> (*object).connections.push_back (connection);
            connections.push_back (std::move (connection));
        }

        // Each visited node is held for the duration of its call, so a slot that
        // disconnects itself or others (or destroys its receiver) leaves the walk on
        // live nodes.
        void emit (Args... args)
        {
            if (callbackRing == nullptr)
                return;

            Collector collector;
            auto* node = callbackRing;
            // The sentinel is pinned too, so the walk can end by coming back to it.
            ++node->useCount;

            for (;;)
            {
                // The sentinel and removed nodes have no callback and are passed over.
                if (node->callback)
                    if (! this->invoke (collector, node->callback, args...))
                        break;

                // The successor is pinned before the current node is released, so freeing the
                // current node (one a slot just disconnected, say) cannot free the way forward.
                auto* next = node->next;
                ++next->useCount;
                releaseNode (node);
                node = next;

                if (node == callbackRing)
                    break;
            }

            releaseNode (node);
        }

    private:
        friend class Connection<void (Args...), Collector>;

        template <typename Object, typename Member, std::size_t... Index>
        static CallbackFunction bindMember (Object* object, Member member, std::index_sequence<Index...>)
        {
            // Example: for a signal void (int, float) and a member void (int), Index is 0 alone,
            // giving Placeholder<1>; emitting (3, 1.5f) calls the member with 3, and bind drops
            // the float.
            return std::bind (member, object, Placeholder<(int) Index + 1>()...);
        }

        void ensureRing()
        {
            if (callbackRing != nullptr)
                return;

            callbackRing = new SlotNode();
            // Two counts, both given back together by releaseRing, keep the sentinel above zero
            // through any emission's pin and release.
            callbackRing->useCount = 2;
            callbackRing->next = callbackRing;
            callbackRing->prev = callbackRing;
        }

        // Drops a reference that an emission (or an unlinked node) holds. A node that
        // reaches 0 here has been unlinked, and it held a reference on its successor.
        static void releaseNode (SlotNode* node)
        {
            // Freeing an unlinked node also drops the count removeSlot put on its successor, which
            // may free that one in turn.
            while (node != nullptr && --node->useCount == 0)
            {
                auto* next = node->next;
                delete node;
                node = next;
            }
        }

        static void removeSlot (SlotNode* node)
        {
            // Stops an emission that has already pinned this node from calling it.
            node->callback = nullptr;

            if (node->next != nullptr)
                node->next->prev = node->prev;

            if (node->prev != nullptr)
                node->prev->next = node->next;

            if (--node->useCount == 0)
                delete node;
            else if (node->next != nullptr)
                ++node->next->useCount; // an emission still stands on it: keep its way forward alive
        }

        void releaseRing()
        {
            auto* head = callbackRing;

            if (head == nullptr)
                return;

            // removeSlot unlinks head->next each time, so this ends with the sentinel alone.
            while (head->next != head)
                removeSlot (head->next);

            callbackRing = nullptr;
            head->useCount -= 2;

            if (head->useCount <= 0)
                delete head;
        }

        SlotNode* callbackRing = nullptr;
        std::vector<std::shared_ptr<ConnectionType>> connections;
    };

    //==============================================================================
    template <typename Collector, typename... Args>
    class Connection<void (Args...), Collector> : public ConnectionBase
    {
    public:
        using SignalType = ProtoSignal<void (Args...), Collector>;
        using SlotNode = typename SignalType::SlotNode;

        Connection (SlotNode** owner, SlotNode* slotNode) : ringOwner (owner), node (slotNode) {}
        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        ~Connection() override { disconnect(); }

        void disconnect() override
        {
            // Null after the first disconnect, so the Trackable's destructor and this object's own
            // destructor may both call it.
            if (ringOwner == nullptr)
                return;

            if (auto* head = *ringOwner)
            {
                // The node is touched only while it is still in the ring, since releaseRing may
                // already have unlinked and freed it.
                for (auto* n = head->next; n != head; n = n->next)
                {
                    if (n == node)
                    {
                        SignalType::removeSlot (n);
                        break;
                    }
                }
            }

            ringOwner = nullptr;
        }

    private:
        SlotNode** ringOwner;
        SlotNode* node;
    };
}

//==============================================================================
template <typename Signature, typename Collector = Lib::CollectorDefault<typename Lib::SignatureResult<Signature>::type>>
struct Signal : public Lib::ProtoSignal<Signature, Collector>
{
    Signal() = default;
    Signal (const Signal&) = delete;
    Signal& operator= (const Signal&) = delete;
    // Moving would leave every connection pointing at the old object's callbackRing member.
    Signal (Signal&&) = delete;
    Signal& operator= (Signal&&) = delete;
};
}

namespace std
{
    // Makes std::bind treat Placeholder<N> as argument N, as it does std::placeholders::_N.
    template <int N>
    struct is_placeholder<Signals::Lib::Placeholder<N>> : integral_constant<int, N> {};
}
