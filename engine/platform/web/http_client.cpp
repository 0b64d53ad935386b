// The HTTP client on the browser's fetch. Requests start in the page's JavaScript; their results
// wait there until Poll() collects them on the main loop, so callbacks run where they run on
// every other platform: inside the frame, on the one thread.
#include "engine/platform/http_client.h"

#include <emscripten.h>

#include <algorithm>
#include <cassert>
#include <string>

namespace engine {

namespace {

// Answers beyond this are cut off and reported as an error; no answer of ours comes close.
constexpr size_t kMaxBodyBytes = 32u * 1024u * 1024u;

HttpClient* g_shared = nullptr;
int g_nextId = 1;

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

// The kinds the page tells apart; the numbers are shared with the script below.
enum FetchState { kPending = 0, kAnswered = 1, kFailed = 2, kTimedOut = 3, kTooLarge = 4 };

// clang-format off
// Starts a POST of a form; no redirect is followed and no cookie or credential is sent.
// A time-out of 0 ms sets none.
EM_JS(void, crayon_fetch_start, (int id, const char* url, const char* body, int bodyLength, int timeoutMs, int maxBytes), {
    const fetches = Module.crayonFetches || (Module.crayonFetches = new Map());
    const controller = new AbortController();
    const entry = { state: 0, status: 0, body: null, detail: "", controller: controller, timer: 0 };
    fetches.set(id, entry);
    if (timeoutMs > 0) {
        entry.timer = setTimeout(function() {
            if (entry.state !== 0) return;
            entry.state = 3;
            entry.detail = "no answer within " + (timeoutMs / 1000) + " s";
            controller.abort();
        }, timeoutMs);
    }
    const finish = function(state, detail) {
        if (entry.state !== 0) return;
        entry.state = state;
        entry.detail = detail;
        if (entry.timer) clearTimeout(entry.timer);
    };
    fetch(UTF8ToString(url), {
        method: "POST",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: HEAPU8.slice(body, body + bodyLength),
        redirect: "error",
        credentials: "omit",
        cache: "no-store",
        signal: controller.signal,
    }).then(function(response) {
        return response.arrayBuffer().then(function(buffer) {
            if (entry.state !== 0) return;
            if (buffer.byteLength > maxBytes) {
                finish(4, "");
                return;
            }
            entry.status = response.status;
            entry.body = new Uint8Array(buffer);
            finish(1, "");
        });
    }).catch(function(error) {
        // A browser reports a refused connection, an unknown host, an untrusted certificate, a
        // CORS refusal and being offline all as the same TypeError; its text is all it says.
        finish(2, String(error && error.message ? error.name + ": " + error.message : error));
    });
});

EM_JS(int, crayon_fetch_state, (int id), {
    const entry = Module.crayonFetches && Module.crayonFetches.get(id);
    return entry ? entry.state : 2;
});

EM_JS(int, crayon_fetch_status, (int id), { return Module.crayonFetches.get(id).status; });

EM_JS(int, crayon_fetch_body_length, (int id), {
    const entry = Module.crayonFetches.get(id);
    return entry.body ? entry.body.length : 0;
});

EM_JS(int, crayon_fetch_detail_length, (int id), {
    return lengthBytesUTF8(Module.crayonFetches.get(id).detail);
});

// Copies the answer (or the failure's text) out and forgets the request.
EM_JS(void, crayon_fetch_take, (int id, char* body, char* detail, int detailSize), {
    const entry = Module.crayonFetches.get(id);
    if (entry.body) HEAPU8.set(entry.body, body);
    stringToUTF8(entry.detail, detail, detailSize);
    Module.crayonFetches.delete(id);
});

EM_JS(void, crayon_fetch_cancel, (int id), {
    const entry = Module.crayonFetches && Module.crayonFetches.get(id);
    if (!entry) return;
    if (entry.timer) clearTimeout(entry.timer);
    entry.state = 5;
    entry.controller.abort();
    Module.crayonFetches.delete(id);
});
// clang-format on

}  // namespace

struct HttpClient::Transfer {
    int id = 0;
    HttpRequestPtr request;
    Completion onComplete;
    int timeoutSeconds = 0;
};

HttpClient::HttpClient(HttpClientSettings settings) : _settings(std::move(settings)) {
    _transfers.reserve(8);
    _finished.reserve(8);
}

HttpClient::~HttpClient() {
    if (g_shared == this) g_shared = nullptr;
    CancelAll();
    _finished.clear();
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    g_shared = &client;
    return client;
}

void HttpClient::PollShared() {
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
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->onComplete = std::move(onComplete);

    if (!StartsWithHttps(request->_url)) {
        request->_error = "Only https:// addresses are allowed: " + request->_url;
        request->_failure = HttpFailure::InvalidUrl;
        request->_done = true;
        _finished.push_back(std::move(transfer));
        return request;
    }
    // The browser gives no progress of an answer to a page, so a request without a time-out of
    // its own ends after the stall limit as a whole.
    int seconds = options.timeoutSeconds > 0 ? options.timeoutSeconds : _settings.stallSeconds;
    transfer->timeoutSeconds = seconds;
    transfer->id = g_nextId++;
    const std::string body = form.Encode();
    crayon_fetch_start(transfer->id, request->_url.c_str(), body.data(), static_cast<int>(body.size()),
                       seconds > 0 ? seconds * 1000 : 0, static_cast<int>(kMaxBodyBytes));
    request->_client = this;
    _transfers.push_back(std::move(transfer));
    return request;
}

void HttpClient::Detach(Transfer& transfer) { transfer.request->_client = nullptr; }

void HttpClient::Finish(Transfer& transfer, int state) {
    Detach(transfer);
    HttpRequest& request = *transfer.request;
    std::string detail(static_cast<size_t>(crayon_fetch_detail_length(transfer.id)) + 1, '\0');
    if (state == kAnswered) {
        request._statusCode = crayon_fetch_status(transfer.id);
        request._body.resize(static_cast<size_t>(crayon_fetch_body_length(transfer.id)));
    }
    crayon_fetch_take(transfer.id, request._body.data(), detail.data(), static_cast<int>(detail.size()));
    detail.resize(detail.find('\0'));
    switch (state) {
        case kAnswered: break;
        case kTimedOut:
            request._failure = HttpFailure::TimedOut;
            request._error = "Timed out: " + detail;
            break;
        case kTooLarge:
            request._failure = HttpFailure::Other;
            request._error = "The answer is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
            break;
        default:
            request._failure = HttpFailure::Other;
            request._error = "the browser's fetch failed (" +
                             (detail.empty() ? std::string("no reason given") : detail) +
                             "); a browser does not tell a refused connection, an unknown host, an untrusted "
                             "certificate or a refused cross-origin request apart";
            break;
    }
    request._done = true;
}

void HttpClient::Poll() {
    if (_polling || (_transfers.empty() && _finished.empty())) return;
    _polling = true;
    for (size_t i = 0; i < _transfers.size();) {
        int state = crayon_fetch_state(_transfers[i]->id);
        if (state == kPending) {
            ++i;
            continue;
        }
        Finish(*_transfers[i], state);
        _finished.push_back(std::move(_transfers[i]));
        _transfers.erase(_transfers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    size_t end = _finished.size();
    for (size_t i = 0; i < end; ++i) {
        Transfer& transfer = *_finished[i];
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
                           [request](const std::unique_ptr<Transfer>& t) { return t->request.get() == request; });
    if (it == _transfers.end()) return;
    crayon_fetch_cancel((*it)->id);
    Detach(**it);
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

}  // namespace engine
