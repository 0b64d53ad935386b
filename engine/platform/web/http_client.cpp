// The HTTP client on the browser's fetch. Requests start in the page's JavaScript; their results
// wait there until Poll() collects them on the main loop, so callbacks run where they run on
// every other platform: inside the frame, on the one thread.
#include "engine/platform/http_client.h"

#include <emscripten.h>

#include <string>

namespace engine {

namespace {

int g_nextId = 1;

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

struct HttpClient::Transfer : HttpClient::TransferBase {
    int id = 0;
    int timeoutSeconds = 0;
};

HttpClient::HttpClient(HttpClientSettings settings) : _settings(std::move(settings)) {
    _transfers.reserve(8);
    _finished.reserve(8);
}

void HttpClient::ReleaseTransport() {}

std::unique_ptr<HttpClient::TransferBase> HttpClient::Start(const std::string& url, const HttpForm& form,
                                                            const HttpRequestOptions& options, std::string&) {
    auto transfer = std::make_unique<Transfer>();
    // The browser gives no progress of an answer to a page, so a request without a time-out of
    // its own ends after the stall limit as a whole.
    int seconds = options.timeoutSeconds > 0 ? options.timeoutSeconds : _settings.stallSeconds;
    transfer->timeoutSeconds = seconds;
    transfer->id = g_nextId++;
    const std::string body = form.Encode();
    crayon_fetch_start(transfer->id, url.c_str(), body.data(), static_cast<int>(body.size()),
                       seconds > 0 ? seconds * 1000 : 0, static_cast<int>(kMaxBodyBytes));
    return transfer;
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

void HttpClient::CollectFinished() {
    for (size_t i = 0; i < _transfers.size();) {
        auto& transfer = static_cast<Transfer&>(*_transfers[i]);
        int state = crayon_fetch_state(transfer.id);
        if (state == kPending) {
            ++i;
            continue;
        }
        Finish(transfer, state);
        _finished.push_back(std::move(_transfers[i]));
        _transfers.erase(_transfers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void HttpClient::Abort(TransferBase& transfer) {
    crayon_fetch_cancel(static_cast<Transfer&>(transfer).id);
    Detach(static_cast<Transfer&>(transfer));
}

}  // namespace engine
