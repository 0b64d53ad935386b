#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/routines/routine.h"

namespace crayon {

// One routine registered under a key. Its wrapper runs on the coroutine host: it waits one
// frame, then advances the wrapped routine step by step while running is set, handing each of
// its waits to the engine; at the end it calls Callback(stopped), then raises Finished.
class TalCoroutine : public std::enable_shared_from_this<TalCoroutine> {
public:
    using FinishCallback = std::function<void(bool isStopped)>;

    TalCoroutine(std::string key, engine::Routine routine, FinishCallback callback = {});
    TalCoroutine(const TalCoroutine&) = delete;
    TalCoroutine& operator=(const TalCoroutine&) = delete;

    // (coroutine, isStopped), raised once when the wrapper ends.
    engine::Event<TalCoroutine&, bool> Finished;
    FinishCallback Callback;
    std::string Key;

    // Sets running and has the host start the wrapper; the wrapped routine's first step runs on
    // the next frame. Must be owned by a shared_ptr.
    void Start();
    // Takes effect when the wrapper next resumes; the wrapped routine never advances again.
    void Stop();
    bool Running() const { return _running; }
    bool Stopped() const { return _stopped; }

    // Makes a coroutine whose run is over, and that nothing holds any more, ready to wrap
    // another routine (the registry keeps them, so a keyed start allocates nothing once its
    // pools have grown). Keeps the key's text for the caller to overwrite.
    void Reuse(engine::Routine routine, FinishCallback callback);

private:
    static engine::Routine Wrapper(std::shared_ptr<TalCoroutine> self);

    engine::Routine _routine;
    bool _running = false;
    bool _stopped = false;
};

}  // namespace crayon
