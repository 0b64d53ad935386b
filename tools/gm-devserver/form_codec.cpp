#include "tools/gm-devserver/form_codec.h"

namespace gmdev {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Empty parts are passed on too: "a&" gives "a" and "". The <= in the loop yields that last one,
// and RedactFormField needs it to keep a trailing "&".
template <typename Fn>
void ForEachPart(std::string_view body, Fn&& fn) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        fn(body.substr(start, end - start));
        start = end + 1;
    }
}
}  // namespace

std::optional<std::string> DecodeFormComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must exist: "%4" has size 2, so 0 + 2 >= 2 fails it, while "%41"
            // passes.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>((hi << 4) | lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<FormFields> ParseForm(std::string_view body) {
    FormFields fields;
    if (body.empty()) return fields;
    bool ok = true;
    ForEachPart(body, [&](std::string_view part) {
        if (!ok || part.empty()) return;
        size_t eq = part.find('=');
        auto name = DecodeFormComponent(part.substr(0, eq));
        auto value =
            eq == std::string_view::npos ? std::optional<std::string>("") : DecodeFormComponent(part.substr(eq + 1));
        if (!name || !value) {
            ok = false;
            return;
        }
        fields.emplace_back(std::move(*name), std::move(*value));
    });
    if (!ok) return std::nullopt;
    return fields;
}

// The pointer refers into fields and is valid only while that vector lives unchanged; null means
// no such field.
const std::string* FindField(const FormFields& fields, std::string_view name) {
    for (const auto& field : fields)
        if (field.first == name) return &field.second;
    return nullptr;
}

std::string RedactFormField(std::string_view body, std::string_view name, std::string_view replacement) {
    std::string out;
    out.reserve(body.size());
    bool first = true;
    ForEachPart(body, [&](std::string_view part) {
        if (!first) out += '&';
        first = false;
        size_t eq = part.find('=');
        auto decoded = DecodeFormComponent(part.substr(0, eq));
        // Comparing the decoded name lets "%6Bey" match "key". The name is copied as sent, and the
        // replacement goes in without being encoded.
        if (decoded && *decoded == name && eq != std::string_view::npos) {
            out.append(part.substr(0, eq + 1));
            out.append(replacement);
        } else {
            out.append(part);
        }
    });
    return out;
}

// One pass over the input, so the "&" of an inserted entity is not escaped again.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace gmdev
