#include "engine/platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>

#include "engine/core/process_state.h"

namespace engine {

namespace {

// Answers beyond this are cut off and reported as an error; no answer of ours comes close.
constexpr size_t kMaxBodyBytes = 32u * 1024u * 1024u;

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

HttpFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpFailure::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpFailure::InvalidUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::HostNotFound;
        case CURLE_COULDNT_CONNECT: return HttpFailure::ConnectionRefused;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE: return HttpFailure::CaFileUnreadable;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return HttpFailure::CertificateRefused;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_USE_SSL_FAILED: return HttpFailure::TlsFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE: return HttpFailure::ConnectionDropped;
        default: return HttpFailure::Other;
    }
}

void EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// HttpClient

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequestPtr request;
    Completion onComplete;
    std::string postData;
    std::string body;
    bool bodyTooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (self->body.size() + bytes > kMaxBodyBytes) {
            self->bodyTooLarge = true;
            return 0;  // makes curl end the transfer with a write error
        }
        self->body.append(data, bytes);
        return bytes;
    }
};

HttpClient::HttpClient(HttpClientSettings settings) : _settings(std::move(settings)) {
    EnsureCurlGlobal();
    _multi = curl_multi_init();
    assert(_multi && "curl_multi_init failed");
    _transfers.reserve(8);
    _finished.reserve(8);
}

HttpClient::~HttpClient() {
    if (g_shared == this) g_shared = nullptr;
    CancelAll();
    _finished.clear();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    g_shared = &client;
    return client;
}

void HttpClient::PollShared() {
    // Polling never creates the client, so programs that post nothing never start curl.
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

    auto failNow = [&](std::string error, HttpFailure failure = HttpFailure::Other) {
        request->_error = std::move(error);
        request->_failure = failure;
        request->_done = true;
        _finished.push_back(std::move(transfer));
        return request;
    };

    if (!StartsWithHttps(request->_url))
        return failNow("Only https:// addresses are allowed: " + request->_url, HttpFailure::InvalidUrl);

    transfer->easy = curl_easy_init();
    if (!transfer->easy) return failNow("Could not create a transfer");
    CURL* easy = transfer->easy;
    transfer->postData = form.Encode();
    // An empty "Expect:" stops curl from asking for 100-continue on large bodies; the body always
    // goes with a Content-Length, never in chunks.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    transfer->headers = curl_slist_append(transfer->headers, "Transfer-Encoding:");

    bool ok = true;
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, request->_url.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!_settings.caFile.empty()) set(curl_easy_setopt(easy, CURLOPT_CAINFO, _settings.caFile.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->postData.size())));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postData.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutSeconds) * 1000L));
    if (_settings.stallSeconds > 0) {
        // Below one byte a second for the whole window is no byte at all.
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(_settings.stallSeconds)));
        set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_settings.stallSeconds)));
    }
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()));
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer));
    set(curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get()));
    if (!ok) return failNow("Could not set up the transfer");

    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        return failNow("Could not start the transfer");
    }
    request->_client = this;
    _transfers.push_back(std::move(transfer));
    return request;
}

void HttpClient::Detach(Transfer& transfer) {
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer.easy);
    transfer.request->_client = nullptr;
}

void HttpClient::Finish(Transfer& transfer, int curlCode) {
    Detach(transfer);
    HttpRequest& request = *transfer.request;
    auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        request._statusCode = status;
        request._body = std::move(transfer.body);
    } else if (transfer.bodyTooLarge) {
        request._error = "The answer is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
    } else if (transfer.errorBuffer[0] != '\0') {
        request._error = transfer.errorBuffer;
    } else {
        request._error = curl_easy_strerror(code);
    }
    if (code != CURLE_OK && request._error.empty()) request._error = "Transfer failed";
    request._failure = transfer.bodyTooLarge ? HttpFailure::Other : FailureOf(code);
    request._done = true;
}

void HttpClient::Poll() {
    if (_polling || (_transfers.empty() && _finished.empty())) return;
    _polling = true;

    // Requests that failed before they started, and everything that ends in this poll, are
    // delivered after curl is done with its state, so callbacks may post or cancel freely.
    if (!_transfers.empty()) {
        auto* multi = static_cast<CURLM*>(_multi);
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode result = message->data.result;
            auto it = std::find_if(_transfers.begin(), _transfers.end(),
                                   [raw](const std::unique_ptr<Transfer>& t) { return t.get() == raw; });
            if (it == _transfers.end()) continue;
            Finish(**it, result);
            _finished.push_back(std::move(*it));
            _transfers.erase(it);
        }
    }

    // Callbacks may post requests that fail at once; those land behind `end` for the next poll.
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

ENGINE_PROCESS_STATE_RESET(HttpClient, ProcessState::kFirst) {
    HttpClient::Shared().CancelAll();
    HttpClient::Shared().SetSettings({});
}

}  // namespace engine
