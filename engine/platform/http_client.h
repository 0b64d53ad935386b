#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/routines/routine.h"

namespace engine {

// An HTML form sent as application/x-www-form-urlencoded UTF-8. Fields keep the order in which
// they were added; the same name may appear more than once.
class HttpForm {
public:
    using Field = std::pair<std::string, std::string>;

    void AddField(std::string_view name, std::string_view value);
    void AddField(std::string_view name, const char* value) { AddField(name, std::string_view(value)); }
    void AddField(std::string_view name, const std::string& value) { AddField(name, std::string_view(value)); }
    // Integers go on the wire as decimal text.
    void AddField(std::string_view name, int64_t value);
    void AddField(std::string_view name, int value) { AddField(name, static_cast<int64_t>(value)); }

    const std::vector<Field>& Fields() const { return _fields; }
    // "name=value&name=value", every name and value encoded with EncodeComponent.
    std::string Encode() const;

    // Form encoding of one name or value (bytes of UTF-8): letters, digits and "-._~" stay,
    // a blank becomes "+", every other byte becomes "%XX" with upper-case hex digits.
    static std::string EncodeComponent(std::string_view text);
    // The inverse: "+" is a blank, "%XX" a byte. False on a malformed escape.
    static bool DecodeComponent(std::string_view text, std::string& out);

private:
    std::vector<Field> _fields;
};

struct HttpRequestOptions {
    // Whole seconds for the whole exchange (connect, TLS, send, answer); 0 sets no limit of its
    // own (the client's stall limit still ends a connection that went quiet).
    int timeoutSeconds = 0;
};

class HttpClient;

// What kept a request from getting a complete answer.
enum class HttpFailure {
    None,                // a complete answer came (whatever its HTTP status)
    InvalidUrl,          // no https:// address
    HostNotFound,        // the host name did not resolve
    ConnectionRefused,   // nothing accepted the connection
    TimedOut,            // the request's time-out ran out
    CaFileUnreadable,    // the CA file to trust could not be read
    CertificateRefused,  // the peer's certificate failed the checks (chain, dates, host name)
    TlsFailed,           // the secure connection failed otherwise
    ConnectionDropped,   // the connection ended before the answer was complete
    Cancelled,
    Other,
};
const char* HttpFailureName(HttpFailure failure);

// The state and result of one request, read on the main thread. The client fills it in when the
// exchange ends; until then Done() is false. A request without a complete answer (time-out,
// refused peer, dropped connection, cancel) has StatusCode() 0, a non-empty Error() and an
// empty Body(), so a partial answer can never pass for a good one.
class HttpRequest {
public:
    const std::string& Url() const { return _url; }
    bool Done() const { return _done; }
    bool Cancelled() const { return _cancelled; }
    // The HTTP status of a complete answer, else 0.
    long StatusCode() const { return _statusCode; }
    // Empty after a complete answer (whatever its status); the transport's text otherwise.
    const std::string& Error() const { return _error; }
    bool HasTransportError() const { return !_error.empty(); }
    // The kind of transport error; None after a complete answer.
    HttpFailure Failure() const { return _failure; }
    const std::string& Body() const { return _body; }

    // Stops the exchange; the request ends at once as cancelled and its callback is not called.
    void Cancel();

private:
    friend class HttpClient;
    std::string _url;
    std::string _body;
    std::string _error;
    HttpFailure _failure = HttpFailure::None;
    long _statusCode = 0;
    bool _done = false;
    bool _cancelled = false;
    HttpClient* _client = nullptr;  // while in flight
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

// co_await WaitForHttpRequest(request) inside a routine resumes once the request has ended.
class WaitForHttpRequest : public CustomYieldInstruction {
public:
    explicit WaitForHttpRequest(HttpRequestPtr request) : _request(std::move(request)) {}
    bool KeepWaiting() override { return _request && !_request->Done(); }

private:
    HttpRequestPtr _request;
};

struct HttpClientSettings {
    // PEM file of the certificate authorities to trust instead of the system store (a private CA
    // for local testing). Empty uses the system store. Peer and host name are verified either way.
    std::string caFile;
    // A connection that brings no byte for this many seconds (while connecting, or once the
    // request is sent) ends the request as failed, so a request without a time-out of its own
    // cannot hang for ever on a peer that stopped answering. Tests shorten it.
    int stallSeconds = 60;
};

// HTTPS client on curl's multi interface. Transfers advance only inside Poll(), which the frame
// driver calls once a frame on the main thread, so the frame never blocks on the network and
// every result and callback arrives on the main thread. Only https:// addresses are accepted,
// redirects are not followed, and the peer's chain, dates and host name are always checked.
class HttpClient {
public:
    using Completion = std::function<void(const HttpRequest&)>;

    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client that game code posts through; created on first use.
    static HttpClient& Shared();
    // Polls the process-wide client when it exists; the frame driver's hook.
    static void PollShared();
    // Cancels what the process-wide client has in flight, so no callback outlives the frame
    // driver whose objects it may reach. The frame driver calls it when it goes away.
    static void CancelShared();

    // Applies to requests posted afterwards.
    void SetSettings(HttpClientSettings settings) { _settings = std::move(settings); }
    const HttpClientSettings& Settings() const { return _settings; }

    // POST of form to url with Content-Type application/x-www-form-urlencoded and a
    // Content-Length (never chunked), without an Expect header. onComplete, when given, runs in
    // Poll() once the request has ended (not after Cancel()). Never null; a request that cannot
    // even start is returned already done, with its error, and its callback runs at the next Poll.
    HttpRequestPtr Post(std::string url, const HttpForm& form, HttpRequestOptions options = {},
                        Completion onComplete = {});

    // Advances every transfer and delivers the ones that ended. Does nothing when idle.
    void Poll();
    size_t PendingCount() const { return _transfers.size(); }

    // Cancels everything in flight; the client can be used again afterwards.
    void CancelAll();

private:
    // Answers beyond this are cut off and reported as an error; no answer of ours comes close.
    static constexpr size_t kMaxBodyBytes = 32u * 1024u * 1024u;

    // What every platform keeps of a request; the platform's own transfer adds its handles.
    struct TransferBase {
        virtual ~TransferBase() = default;
        HttpRequestPtr request;
        Completion onComplete;
    };
    struct Transfer;  // one per platform, derived from TransferBase
    friend class HttpRequest;

    void CancelRequest(HttpRequest* request);

    // The platform's part, one source per platform:
    // starts the exchange (null with `error` set when it cannot even start),
    std::unique_ptr<TransferBase> Start(const std::string& url, const HttpForm& form, const HttpRequestOptions& options,
                                        std::string& error);
    // moves the transfers whose exchange ended, their results filled in, to _finished,
    void CollectFinished();
    // stops the exchange of a transfer still in flight,
    void Abort(TransferBase& transfer);
    // and lets go of the transport when the client goes away.
    void ReleaseTransport();
    void Finish(Transfer& transfer, int result);
    void Detach(Transfer& transfer);

    HttpClientSettings _settings;
    void* _multi = nullptr;  // CURLM* (Linux)
    // In flight: always the platform's transfers. Finished: also a bare TransferBase for a request
    // that could not start.
    std::vector<std::unique_ptr<TransferBase>> _transfers;
    std::vector<std::unique_ptr<TransferBase>> _finished;  // delivered at the next Poll
    bool _polling = false;
};

}  // namespace engine
