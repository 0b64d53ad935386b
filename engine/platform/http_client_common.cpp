// The parts of HttpClient that are the same on every platform: the process-wide client, the
// checks before a request starts, delivering what ended and cancelling. What moves the bytes
// (curl on Linux, the browser's fetch on the web) is in the platform's own http_client.cpp.
#include <algorithm>
#include <cassert>

#include "engine/core/process_state.h"
#include "engine/platform/http_client.h"

namespace engine {

namespace {

HttpClient* g_shared = nullptr;

bool StartsWithHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

}  // namespace

HttpClient::~HttpClient() {
    if (g_shared == this) g_shared = nullptr;
    CancelAll();
    _finished.clear();
    ReleaseTransport();
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    g_shared = &client;
    return client;
}

void HttpClient::PollShared() {
    // Polling never creates the client, so programs that post nothing never start a transport.
    if (g_shared) g_shared->Poll();
}

void HttpClient::CancelShared() {
    if (g_shared) g_shared->CancelAll();
}

HttpRequestPtr HttpClient::Post(std::string url, const HttpForm& form, HttpRequestOptions options,
                                Completion onComplete) {
    assert(options.timeoutSeconds >= 0 && "HttpRequestOptions::timeoutSeconds must not be negative");
    auto request = std::make_shared<HttpRequest>();
    request->_url = std::move(url);

    std::string error;
    std::unique_ptr<TransferBase> transfer;
    if (!StartsWithHttps(request->_url)) {
        error = "Only https:// addresses are allowed: " + request->_url;
        request->_failure = HttpFailure::InvalidUrl;
    } else {
        transfer = Start(request->_url, form, options, error);
        if (!transfer) request->_failure = HttpFailure::Other;
    }
    if (!transfer) {
        // Ended before it began; the callback still comes at the next Poll, never inside Post.
        transfer = std::make_unique<TransferBase>();
        request->_error = error.empty() ? std::string("Could not start the transfer") : std::move(error);
        request->_done = true;
        transfer->request = request;
        transfer->onComplete = std::move(onComplete);
        _finished.push_back(std::move(transfer));
        return request;
    }
    transfer->request = request;
    transfer->onComplete = std::move(onComplete);
    request->_client = this;
    _transfers.push_back(std::move(transfer));
    return request;
}

void HttpClient::Poll() {
    if (_polling || (_transfers.empty() && _finished.empty())) return;
    _polling = true;

    // Requests that failed before they started, and everything that ends in this poll, are
    // delivered after the transport is done with its state, so callbacks may post or cancel freely.
    if (!_transfers.empty()) CollectFinished();

    // Callbacks may post requests that fail at once; those land behind `end` for the next poll.
    size_t end = _finished.size();
    for (size_t i = 0; i < end; ++i) {
        TransferBase& transfer = *_finished[i];
        if (transfer.onComplete && !transfer.request->Cancelled()) {
            Completion callback = std::move(transfer.onComplete);
            callback(*transfer.request);
        }
    }
    _finished.erase(_finished.begin(), _finished.begin() + static_cast<std::ptrdiff_t>(end));
    _polling = false;
}

void HttpClient::CancelRequest(HttpRequest* request) {
    auto it = std::find_if(_transfers.begin(), _transfers.end(),
                           [request](const std::unique_ptr<TransferBase>& t) { return t->request.get() == request; });
    if (it == _transfers.end()) return;
    Abort(**it);
    request->_client = nullptr;
    request->_cancelled = true;
    request->_error = "Request cancelled";
    request->_failure = HttpFailure::Cancelled;
    request->_done = true;
    _transfers.erase(it);
}

void HttpClient::CancelAll() {
    while (!_transfers.empty()) CancelRequest(_transfers.back()->request.get());
    for (auto& transfer : _finished) {
        if (transfer->onComplete) transfer->onComplete = nullptr;
        transfer->request->_cancelled = true;
    }
    if (!_polling) _finished.clear();
}

ENGINE_PROCESS_STATE_RESET(HttpClient, ProcessState::kFirst) {
    HttpClient::Shared().CancelAll();
    HttpClient::Shared().SetSettings({});
}

}  // namespace engine
