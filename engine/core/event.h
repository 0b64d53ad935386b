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
// separate subscription. A raise calls the subscriptions there were when it started, so a
// handler may add or remove subscriptions (itself included) while the event runs: handlers
// removed during a raise still see that raise, handlers added during it do not.
// Neither raising nor changing the list while it is raised allocates: a subscription removed
// during a raise is only marked (and erased when the outermost raise ends), one added during a
// raise waits in a list of its own until then. Only a list growing past its capacity allocates.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Add(Handler handler) {
        EventToken token{++_nextId};
        (_raising ? _added : _entries).push_back(Entry{token.id, 0, std::move(handler)});
        return token;
    }

    // Removes one subscription; false when the token is not (or no longer) subscribed.
    bool Remove(EventToken token) {
        if (!token) return false;
        auto it = std::find_if(_entries.begin(), _entries.end(),
                               [&](const Entry& e) { return e.id == token.id && !e.removedAt; });
        if (it != _entries.end()) {
            if (_raising) it->removedAt = _raiseSerial;  // the raises that run now still call it
            else _entries.erase(it);
            return true;
        }
        auto added = std::find_if(_added.begin(), _added.end(), [&](const Entry& e) { return e.id == token.id; });
        if (added == _added.end()) return false;
        _added.erase(added);
        return true;
    }

    // Adds a handler that removes itself after its first call.
    EventToken AddOnce(Handler handler) {
        const EventToken token{_nextId + 1};
        Add([this, token, handler = std::move(handler)](Args... args) {
            Remove(token);
            handler(args...);
        });
        return token;
    }

    void Clear() {
        _added.clear();
        if (!_raising) {
            _entries.clear();
            return;
        }
        for (Entry& e : _entries)
            if (!e.removedAt) e.removedAt = _raiseSerial;
    }
    size_t Count() const {
        return _added.size() + static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                                                 [](const Entry& e) { return !e.removedAt; }));
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) const {
        if (_entries.empty()) return;
        const uint64_t serial = ++_raiseSerial;
        ++_raising;
        // Entries are neither erased nor moved while a raise runs, so indices stay valid and
        // the handler being called stays where it is.
        const size_t count = _entries.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry& entry = _entries[i];
            // Removed before this raise started: not called.
            if (entry.removedAt && entry.removedAt < serial) continue;
            entry.handler(args...);
        }
        if (--_raising == 0) Settle();
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        uint64_t id;
        uint64_t removedAt;  // the raise serial current when it was removed during a raise; 0: live
        Handler handler;
    };
    // After the outermost raise: the removed entries go, the added ones join.
    void Settle() const {
        _entries.erase(
            std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.removedAt != 0; }),
            _entries.end());
        for (Entry& e : _added) _entries.push_back(std::move(e));
        _added.clear();
    }
    // Raising is const to its callers; the bookkeeping of raises in progress is not.
    mutable std::vector<Entry> _entries;
    mutable std::vector<Entry> _added;  // added during a raise
    uint64_t _nextId = 0;
    mutable uint64_t _raiseSerial = 0;
    mutable int _raising = 0;
};

}  // namespace engine
