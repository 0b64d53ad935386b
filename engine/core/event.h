#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Returned by Event::Add; removing it takes exactly that subscription.
struct EventToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const EventToken&) const = default;
};

// Process-wide events (static members of the kit's services) are declared as references to
// an event made with new and never freed: they outlive static destruction, so an object freed
// at exit can still remove its subscription.
//
// Multicast callback list. The same handler may be added more than once; each addition is a
// separate subscription. Raising walks a snapshot of the list taken when the raise starts, so a
// handler may add or remove subscriptions (itself included) while the event runs: handlers
// removed during a raise still see that raise, handlers added during it do not.
// The list is copy-on-write, so raising never allocates: a change made while a raise holds the
// list goes to a copy, any other change is made in place (and allocates only when the list
// grows past its capacity).
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Add(Handler handler) {
        EventToken token{++_nextId};
        Writable().push_back(Entry{token.id, std::move(handler)});
        return token;
    }

    // Removes one subscription; false when the token is not (or no longer) subscribed.
    bool Remove(EventToken token) {
        if (!_list || !token) return false;
        auto it = std::find_if(_list->begin(), _list->end(),
                               [&](const Entry& e) { return e.id == token.id; });
        if (it == _list->end()) return false;
        const auto index = it - _list->begin();
        List& list = Writable();
        list.erase(list.begin() + index);
        return true;
    }

    // Adds a handler that removes itself after its first call.
    EventToken AddOnce(Handler handler) {
        auto token = std::make_shared<EventToken>();
        *token = Add([this, token, handler = std::move(handler)](Args... args) {
            Remove(*token);
            handler(args...);
        });
        return *token;
    }

    void Clear() { _list = nullptr; }
    size_t Count() const { return _list ? _list->size() : 0; }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = _list;
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) entry.handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    using List = std::vector<Entry>;
    // The list to change: this event's own, or a copy when a raise in progress holds it.
    List& Writable() {
        if (!_list) _list = std::make_shared<List>();
        else if (_list.use_count() > 1) _list = std::make_shared<List>(*_list);
        return *_list;
    }
    std::shared_ptr<List> _list;
    uint64_t _nextId = 0;
};

}  // namespace engine
