// The parts of the HTTP client that are the same on every platform: forms, failure names and
// cancelling a request.
#include <charconv>
#include <string>

#include "engine/platform/http_client.h"

namespace engine {

namespace {

// Spelled-out ASCII ranges keep the answer independent of the locale; bytes of 0x80 and above are
// never unreserved.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Accepts both cases of hex digit; -1 marks anything else, which DecodeComponent turns into a
// failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

const char* HttpFailureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None: return "None";
        case HttpFailure::InvalidUrl: return "InvalidUrl";
        case HttpFailure::HostNotFound: return "HostNotFound";
        case HttpFailure::ConnectionRefused: return "ConnectionRefused";
        case HttpFailure::TimedOut: return "TimedOut";
        case HttpFailure::CaFileUnreadable: return "CaFileUnreadable";
        case HttpFailure::CertificateRefused: return "CertificateRefused";
        case HttpFailure::TlsFailed: return "TlsFailed";
        case HttpFailure::ConnectionDropped: return "ConnectionDropped";
        case HttpFailure::Cancelled: return "Cancelled";
        case HttpFailure::Other: return "Other";
    }
    // Reached only by a value outside the enumeration.
    return "Other";
}

// ---------------------------------------------------------------------------------------------
// HttpForm

void HttpForm::AddField(std::string_view name, std::string_view value) {
    _fields.emplace_back(std::string(name), std::string(value));
}

void HttpForm::AddField(std::string_view name, int64_t value) {
    // The longest int64_t text, "-9223372036854775808", has 20 characters, so the conversion
    // cannot run out of room.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    (void)ec;
    // to_chars writes no terminator, so the end pointer sets the length.
    _fields.emplace_back(std::string(name), std::string(buffer, end));
}

std::string HttpForm::Encode() const {
    std::string out;
    for (const Field& field : _fields) {
        // Even a field with an empty name and value adds "=", so an empty `out` really means the
        // first field. Fields a="x y" and b="1&2" give "a=x+y&b=1%262".
        if (!out.empty()) out += '&';
        out += EncodeComponent(field.first);
        out += '=';
        out += EncodeComponent(field.second);
    }
    return out;
}

std::string HttpForm::EncodeComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the string grows only once.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // The unsigned value keeps both hex indexes within 0 to 15: the UTF-8 bytes C3 A9 become
        // "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// `text` must not view `out`, which is emptied first. After a failure `out` holds what was decoded
// up to the bad escape.
bool HttpForm::DecodeComponent(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must be there: "%4" fails here, while "%41" passes and yields the byte
            // 0x41, "A".
            if (i + 2 >= text.size()) return false;
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>((hi << 4) | lo);
            // Skips the two digits; the loop's own step skips the percent sign.
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// HttpRequest

void HttpRequest::Cancel() {
    // _client is set only while the exchange is in flight, so cancelling twice, or after the end,
    // changes nothing.
    if (_done || !_client) return;
    // This may drop the client's shared pointer to the request, so no member is touched
    // afterwards.
    _client->CancelRequest(this);
}

}  // namespace engine
