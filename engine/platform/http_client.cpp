/*
 * Runs HTTPS form posts on one curl multi handle. Start puts an easy handle and its buffers into a
 * Transfer and attaches it; CollectFinished advances the exchanges without blocking, and Finish
 * copies an ended one's outcome into its HttpRequest. The multi handle only borrows the easy
 * handles, so Detach has to come before a Transfer is destroyed, whether it ended or was
 * cancelled. No completion callback runs in this code: ended transfers move to _finished, from
 * which Poll delivers them.
 */
#include "engine/platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

HttpFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpFailure::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpFailure::InvalidUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::HostNotFound;
        case CURLE_COULDNT_CONNECT: return HttpFailure::ConnectionRefused;
        // curl uses this one code for the whole-request limit, the connect limit and the low-speed
        // limit, so a connection that stalled is reported as TimedOut too.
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

// Several clients share one global set-up; the constructor calls this before curl_multi_init,
// which relies on it.
void EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// HttpClient

struct HttpClient::Transfer : HttpClient::TransferBase {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // curl keeps a pointer to these bytes instead of a copy, so they must stay alive and unchanged
    // for as long as the easy handle uses them.
    std::string postData;
    // Collects the answer piece by piece; the request sees it only if the whole exchange succeeds.
    std::string body;
    bool bodyTooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() override {
        // The easy handle goes first because it still points at the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        // The check comes before the append, so the buffer never passes the limit: an answer of
        // exactly 33554432 bytes is accepted, one byte more ends the transfer.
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

// The destructor calls this after CancelAll and after clearing _finished, so no easy handle is
// attached any more.
void HttpClient::ReleaseTransport() {
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
    _multi = nullptr;
}

std::unique_ptr<HttpClient::TransferBase> HttpClient::Start(const std::string& url, const HttpForm& form,
                                                            const HttpRequestOptions& options, std::string& error) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        error = "Could not create a transfer";
        return nullptr;
    }
    CURL* easy = transfer->easy;
    transfer->postData = form.Encode();
    // An empty "Expect:" stops curl from asking for 100-continue on large bodies; the body always
    // goes with a Content-Length, never in chunks.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    transfer->headers = curl_slist_append(transfer->headers, "Transfer-Encoding:");

    bool ok = true;
    // Remembers whether any option was refused, so the long list below needs a single check at its
    // end.
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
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
    // With 0 or less neither stall limit is set, and curl's default connect time-out applies.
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
    // Returning destroys the Transfer, which frees the easy handle and the headers; nothing is
    // attached to the multi handle yet.
    if (!ok) {
        error = "Could not set up the transfer";
        return nullptr;
    }
    // From here on the exchange belongs to the multi handle and moves forward at the next
    // CollectFinished.
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        error = "Could not start the transfer";
        return nullptr;
    }
    return transfer;
}

void HttpClient::Detach(Transfer& transfer) {
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer.easy);
    // Without a client a later Cancel on the request does nothing, so an ended request keeps its
    // result.
    transfer.request->_client = nullptr;
}

// Fills in the request in full before setting _done. On failure the status stays 0 and the partial
// body stays behind in the Transfer.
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
    // HasTransportError looks only at the text, so a failed request must never end with an empty
    // one.
    if (code != CURLE_OK && request._error.empty()) request._error = "Transfer failed";
    request._failure = transfer.bodyTooLarge ? HttpFailure::Other : FailureOf(code);
    request._done = true;
}

void HttpClient::CollectFinished() {
    auto* multi = static_cast<CURLM*>(_multi);
    int running = 0;
    // Does the work that is possible right now and returns without waiting for the network.
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        // The result is copied out now because the message is no longer valid once Finish removes
        // the handle from the multi handle.
        CURLcode result = message->data.result;
        // The private pointer set in Start leads from curl's handle back to the owning entry in
        // _transfers.
        auto it = std::find_if(_transfers.begin(), _transfers.end(),
                               [raw](const std::unique_ptr<TransferBase>& t) { return t.get() == raw; });
        if (it == _transfers.end()) continue;
        Finish(*raw, result);
        // Ownership moves first, then the emptied slot is erased; the Transfer itself stays where
        // it is on the heap.
        _finished.push_back(std::move(*it));
        _transfers.erase(it);
    }
}

// The cast holds because _transfers contains only what Start made; a bare TransferBase goes
// straight to _finished.
void HttpClient::Abort(TransferBase& transfer) { Detach(static_cast<Transfer&>(transfer)); }

}  // namespace engine
