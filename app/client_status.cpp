/*
 * Turns the client's connection state into short text for people to read. The reason for being
 * offline is sought in the settings first, then in the network status, then in the last handshake
 * failure, and the first match wins. The result passes through the masking step last, since
 * service messages and settings are quoted in it as they stand.
 */
#include "app/client_status.h"

#include <filesystem>
#include <fstream>

#include "src/kit/gm/tal_gm.h"

namespace crayon {

namespace {

// Opens the file and peeks at one byte, so a missing, unreadable or empty file gives false. The
// error code keeps the directory test from throwing.
bool Readable(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    return in.good() && in.peek() != std::ifstream::traits_type::eof();
}

// Status 403, return code 7 and the message "bad id" give "HTTP 403, ServerReturnCode 7: bad id".
// A return code of 0 is left out.
std::string ServiceRefusal(const TalGm::HandshakeFailure& failure) {
    std::string what = "HTTP " + std::to_string(failure.statusCode);
    if (failure.serverReturnCode && *failure.serverReturnCode != 0)
        what += ", ServerReturnCode " + std::to_string(*failure.serverReturnCode);
    if (!failure.serviceMessage.empty()) what += ": " + failure.serviceMessage;
    return what;
}

std::string FailureReason(const TalGm::HandshakeFailure& failure, const engine::GmSettings& settings) {
    const std::string& url = settings.gmUrl;
    using engine::HttpFailure;
    switch (failure.transport) {
        case HttpFailure::None:
            // The return code is optional, and an absent one does not equal 0, so it goes on to
            // the next test. HTTP 200 with code 5 passes both tests and ends as a refusal.
            if (failure.statusCode == 200 && failure.serverReturnCode == 0)
                return "the service's answer was incomplete: " + failure.detail;
            if (failure.statusCode == 200 && !failure.serverReturnCode)
                return "the service's answer could not be read (HTTP 200)";
            if (failure.statusCode == 0) return "the handshake was not sent: " + failure.detail;
            return "the service refused the handshake (" + ServiceRefusal(failure) + ")";
        case HttpFailure::InvalidUrl: return "the service address " + url + " is not an https:// address";
        case HttpFailure::HostNotFound: return "the service's host was not found (" + url + ")";
        case HttpFailure::ConnectionRefused: return "connection refused by " + url;
        case HttpFailure::TimedOut: return "the service at " + url + " did not answer in time";
        case HttpFailure::CaFileUnreadable: return "the CA file '" + settings.caFile + "' cannot be read";
        case HttpFailure::CertificateRefused: return "the service's certificate was refused (" + failure.detail + ")";
        case HttpFailure::TlsFailed: return "the secure connection to " + url + " failed (" + failure.detail + ")";
        case HttpFailure::ConnectionDropped: return "the connection to " + url + " dropped before the answer";
        case HttpFailure::Cancelled:
        case HttpFailure::Other: break;
    }
    return "the handshake with " + url + " failed (" + failure.detail + ")";
}

}  // namespace

std::string OfflineReason(const engine::GmSettings& settings) {
    std::string reason;
    if (settings.gmUrl.empty()) {
        reason = "no service address: set --gm-url, CRAYON_GM_URL or \"gmUrl\" in config.json";
    } else if (!settings.caFile.empty() && !Readable(settings.caFile)) {
        reason = "the CA file '" + settings.caFile + "' cannot be read";
    } else if (TalGm::Status() == InitializationStatus::WaitingToConnectInternet) {
        reason = "no network connection";
    } else if (const auto& failure = TalGm::LastHandshakeFailure()) {
        reason = FailureReason(*failure, settings);
    }
    return WithoutSecret(std::move(reason), settings.secretKey);
}

std::string ClientOnlineLine() {
    return "[crayon] client online: the handshake succeeded, player id " + std::to_string(TalGm::PlayerId);
}

std::string WithoutSecret(std::string text, const std::string& secret) {
    // An empty secret would match at every position, and the loop below would never end.
    if (secret.empty()) return text;
    // The search resumes 3 characters on, past the stars just written, so a secret made of stars
    // cannot keep matching its own mask. For "a=XY;b=XY" and the secret "XY" the first match is at
    // 2 and the next search starts at 5.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

}  // namespace crayon
